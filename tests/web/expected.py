"""What the web tests expect the game to show, written out by hand as the
desktop tests' tests/support/expected.h is: never read from the game."""

WIDTH, HEIGHT = 800, 600

# The menu's entries, top down; the selection box's blue.
CONTINUE, NEW_GAME, RECORDS, EXIT = range(4)
BOX_BLUE = (80, 80, 255)

# The table rows' heights: row r at 200 + 20 r.
def row_y(row):
    return 200 + 20 * row

# Messages of the library's message box, exactly.
MISSING_CROSSHAIR = ('   Erro na execucao do arquivo "images\\mira.bmp"!\n\n'
                     ' Verifique se a instalacao foi feita de forma correta.')
RECORD_NOT_KEPT = ('   Ocorreu um erro ao gravar os Recordes!\n\n'
                   ' O novo recorde nao foi salvo em "docs\\Register_File.dat".')

# A table whose lowest score is below 0: a game lost without a hit enters it.
LOW_TABLE = (b'MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n'
             b'LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\nZECA......-10\n')

# Where the page keeps the player's table: IndexedDB database, store, key.
DATABASE, STORE, TABLE_KEY = 'tiro-ao-balao', 'files', 'docs/Register_File.dat'

# The fresh table the page comes with.
FRESH_TABLE = (b'MARIA.....300\nJOAO......250\nANA.......200\nPEDRO.....160\nJULIA.....120\n'
               b'LUCAS.....90\nBIA.......60\nRAFA......40\nTETE......20\nZECA......10\n')
