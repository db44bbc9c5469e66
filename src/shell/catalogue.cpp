/*
 * Turns a Message into its Portuguese text and shows it in Allegro's message box. The enum value
 * is itself the index into one table of literals, so the table's order has to follow the enum in
 * the header. Showing a message goes through the same lookup that callers can use on their own.
 */
#include "shell/catalogue.h"

#include <allegro.h>

namespace {
// Entry n is the text of the Message whose value is n: MSG_SKY is 7, and entry 7 names sky.bmp.
// The null fills entry 0, because the enum starts at 1. A text inserted in the middle would shift
// each later one onto the wrong message.
const char* const kMessages[] = {
    nullptr,
    "     Ocorreu um erro ao carregar imagens-menu!\n\n Verifique se a instalacao foi feita de forma correta.",
    "   Erro na execucao do arquivo \"images\\mira.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta.",
    "   Ocorreu um erro ao carregar sons iniciais!\n\n Verifique se os sons nao estao corrompidos.",
    "   Ocorreu um erro ao carregar o som music!\n\n Verifique o diretorio \"sounds\\knowyourenemy.mid\".",
    "   Erro na execucao do arquivo \"images\\buffer.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta.",
    "     Ocorreu um erro ao carregar imagens-ballon!\n\n Verifique se a instalacao foi feita de forma correta.",
    "   Erro na execucao do arquivo \"images\\sky.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta.",
    " Ocorreu um erro ao carregar alguns efeitos sonoros!\n\n Verifique se os sons nao estao corrompidos.",
    "   Ocorreu um erro ao carregar o som music!\n\n Verifique o diretorio \"sounds\\dbz2-fim.mid\".",
    "     Ocorreu um erro ao carregar imagens-number!\n\n Verifique se a instalacao foi feita de forma correta.",
    "   Ocorreu um erro ao carregar imagens de pontos!\n\n Verifique se a instalacao foi feita de forma correta.",
    "   Ocorreu um erro ao carregar o som pan!\n\n Verifique o diretorio \"sounds\\Explosion4.wav\".",
    "Ocorreu um erro ao carregar o som write_not!\n\n     Verifique o diretorio \"sounds\\Cursor2.wav\".",
    "   Erro na execucao do arquivo \"images\\recordes.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta.",
    "\t        Erro na execucao dos Recordes!\n\n Arquivo de \"docs\\Register_File.dat\" esta corrompido ou nao existe.",
    "   Erro na execucao do arquivo \"images\\WriteName.bmp\"!\n\n Verifique se a instalacao foi feita de forma correta.",
    "   Ocorreu um erro ao abrir a janela do jogo (800x600)!\n\n Verifique se ha uma tela grafica disponivel (DISPLAY).",
    "   Ocorreu um erro ao gravar os Recordes!\n\n O novo recorde nao foi salvo em \"docs\\Register_File.dat\".",
};
}  // namespace

// The value must be one of the enum's, 1 to 18: 0 gives null, and 19 lies past the table's end.
// The text is a literal, so the caller must not free it.
const char* message_text(Message message) { return kMessages[message]; }

// The text goes through "%s": allegro_message formats its argument like printf.
void show_message(Message message) { allegro_message("%s", message_text(message)); }
