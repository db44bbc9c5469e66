; The Windows setup program: the game folder into Program Files for every
; user, a Start-menu entry, an entry in the installed-programs list and an
; uninstaller. Players' tables live in each one's %APPDATA% and are never
; touched, by an install, an upgrade or the uninstaller.
;
; Built by cmake/windows/MakeInstaller.cmake, which passes (makensis -D...):
;   VERSION       the project's version, e.g. 1.0.0
;   VERSION4      the same with four numbers, for the version information
;   PUBLISHER     the authors, as the licence names them
;   ICON          the game's .ico
;   WELCOME_BITMAP  the picture beside the welcome and finish pages (164 x 314)
;   HEADER_BITMAP   the picture in the other pages' header (150 x 57)
;   LICENSE_FILE  the licence text, UTF-8 with a byte-order mark
;   FILE_LIST     an .nsh with the macros TIRO_INSTALL_FILES and TIRO_REMOVE_FILES,
;                 listing every file of the game folder
;   OUTFILE       the setup program to write
; This file is UTF-8 (makensis -INPUTCHARSET UTF8).

!macro REQUIRE define
  !ifndef ${define}
    !error "${define} is not defined (makensis -D${define}=...)"
  !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE VERSION4
!insertmacro REQUIRE PUBLISHER
!insertmacro REQUIRE ICON
!insertmacro REQUIRE WELCOME_BITMAP
!insertmacro REQUIRE HEADER_BITMAP
!insertmacro REQUIRE LICENSE_FILE
!insertmacro REQUIRE FILE_LIST
!insertmacro REQUIRE OUTFILE

; The 64-bit stub: the 32-bit one does not run where only 64-bit Windows
; programs can, and $PROGRAMFILES64 and the 64-bit registry are then native.
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define PRODUCT "Tiro ao Balão"
!define PROGRAM "tiro-ao-balao.exe"
!define UNINSTALLER "Desinstalar.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TiroAoBalao"
; What Quit leaves as the exit code: a newer version stays installed; the
; folder chosen is a player's data folder, or holds or lies in one; the game
; is running, so the uninstaller removes nothing.
!define EXIT_NEWER_INSTALLED 2
!define EXIT_PLAYERS_FOLDER 3
!define EXIT_GAME_RUNNING 4
; Each player's own folder under their roaming application data, which
; holds their high-score table (shell/platform_windows.cpp).
!define PLAYERS_FOLDER "TiroAoBalao"
!define PROFILES_KEY "SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; ASCII, like every folder name of ours.
InstallDir "$PROGRAMFILES64\Tiro ao Balao"
; An upgrade offers the folder the installed version is in.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalação do ${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© ${PUBLISHER}, licença MIT"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include "${FILE_LIST}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The game's own pictures, made by its asset generator, in the setup program
; and the uninstaller alike, drawn as they are made: a page a little larger
; than its picture (another font, another system) leaves a margin rather than
; a picture resampled, with its lettering blurred.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME_BITMAP}"
!define MUI_WELCOMEFINISHPAGE_BITMAP_NOSTRETCH
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WELCOME_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP_NOSTRETCH
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_BITMAP "${HEADER_BITMAP}"
!define MUI_HEADERIMAGE_BITMAP_NOSTRETCH
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER_BITMAP}"
!define MUI_HEADERIMAGE_UNBITMAP_NOSTRETCH

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RefusePlayersFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The finish page's first check box, ticked: play at once.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Jogar ${PRODUCT} agora"
!define MUI_FINISHPAGE_RUN_FUNCTION PlayNow
; The second, off unless the player ticks it.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Criar um atalho na área de trabalho"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION CreateDesktopShortcut
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "O ${PRODUCT} será removido da pasta abaixo, com seus atalhos. Os recordes de cada jogador ficam na pasta de dados dele (%APPDATA%\TiroAoBalao) e não serão apagados."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH
; Its last line says the tables were kept.
ShowUninstDetails show

!insertmacro MUI_LANGUAGE "PortugueseBR"

; $R1 when the folder $R0 is $R1 or lies in it, else "": in $R2. StrCmp, as
; ==, takes no heed of letter case, as Windows' names.
Function WithinFolder
  StrLen $R3 $R1
  StrCpy $R4 $R0 $R3
  StrCpy $R5 $R0 1 $R3
  StrCpy $R2 ""
  ${If} $R4 == $R1
    ${If} $R5 == ""
    ${OrIf} $R5 == "\"
      StrCpy $R2 $R1
    ${EndIf}
  ${EndIf}
FunctionEnd

; $R9 = $R6 when the install folder is the folder $R6, holds it or lies in it.
Function OverlapsInstallFolder
  StrCpy $R0 $INSTDIR
  StrCpy $R1 $R6
  Call WithinFolder
  ${If} $R2 == ""
    StrCpy $R0 $R6
    StrCpy $R1 $INSTDIR
    Call WithinFolder
  ${EndIf}
  ${If} $R2 != ""
    StrCpy $R9 $R6
  ${EndIf}
FunctionEnd

; A player's data folder that the install folder $INSTDIR is, holds or lies
; in, in $R9 ("" when none): installing there would overwrite that player's
; table with the fresh one, and the uninstaller would remove it. The running
; user's own roaming folder, which may lie anywhere, and that of every
; profile of the computer.
Function PlayersFolderOfInstallFolder
  StrCpy $R9 ""
  SetShellVarContext current
  StrCpy $R6 "$APPDATA\${PLAYERS_FOLDER}"
  SetShellVarContext all
  Call OverlapsInstallFolder
  StrCpy $R7 0
  ${DoWhile} $R9 == ""
    EnumRegKey $R8 HKLM "${PROFILES_KEY}" $R7
    ${IfThen} $R8 == "" ${|} ${Break} ${|}
    IntOp $R7 $R7 + 1
    ReadRegStr $R6 HKLM "${PROFILES_KEY}\$R8" "ProfileImagePath"
    ExpandEnvStrings $R6 $R6
    StrCpy $R6 "$R6\AppData\Roaming\${PLAYERS_FOLDER}"
    Call OverlapsInstallFolder
  ${Loop}
FunctionEnd

Function RefusePlayersFolder
  Call PlayersFolderOfInstallFolder
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "A pasta $INSTDIR guarda os recordes de um jogador ($R9), ou fica dentro dela, ou a contém. Escolha outra pasta para instalar o ${PRODUCT}."
    Abort
  ${EndIf}
FunctionEnd

; An older version over a newer one: asked, "No" by default; silently never.
; Silently, a folder given with /D that a player's data folder is, holds or
; lies in, is refused, with nothing changed.
Function .onInit
  SetRegView 64
  SetShellVarContext all
  ${If} ${Silent}
    Call PlayersFolderOfInstallFolder
    ${If} $R9 != ""
      SetErrorLevel ${EXIT_PLAYERS_FOLDER}
      Quit
    ${EndIf}
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "${VERSION}" "$0" $1
    ${If} $1 == 2
      MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
        "A versão $0 do ${PRODUCT}, mais nova que esta (${VERSION}), já está instalada.$\r$\n$\r$\nInstalar a versão ${VERSION} no lugar dela? Os recordes dos jogadores não são tocados." \
        /SD IDNO IDYES older_wanted
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Quit
      older_wanted:
    ${EndIf}
  ${EndIf}
FunctionEnd

; As the Start-menu entry starts it, with the game's folder as the working
; folder, and through the shell, so that it runs as the player and not with
; the administrator's rights the setup program was given.
Function PlayNow
  Exec '"$WINDIR\explorer.exe" "$SMPROGRAMS\${PRODUCT}.lnk"'
FunctionEnd

Function CreateDesktopShortcut
  SetOutPath "$INSTDIR"
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
FunctionEnd

Section
  ; The installed version's own uninstaller knows its files, also those this
  ; version no longer has. Run in place (_?=), it waits and leaves itself.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "Removendo a versão instalada de $0"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}

  !insertmacro TIRO_INSTALL_FILES
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The output folder is the shortcut's working folder.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; A game still running from the folder would keep its program there for
; good: the player is asked to close it first; silently, the uninstaller
; ends at once with nothing changed. A running program's file cannot be
; opened for writing.
Function un.onInit
  SetRegView 64
  SetShellVarContext all
  check:
  ClearErrors
  IfFileExists "$INSTDIR\${PROGRAM}" 0 closed
  FileOpen $0 "$INSTDIR\${PROGRAM}" a
  IfErrors 0 open
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "O ${PRODUCT} está aberto. Feche o jogo e tente de novo." \
    /SD IDCANCEL IDRETRY check
  SetErrorLevel ${EXIT_GAME_RUNNING}
  Quit
  open:
  FileClose $0
  closed:
FunctionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  !insertmacro TIRO_REMOVE_FILES
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: whatever else someone put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DetailPrint "Os recordes dos jogadores foram mantidos."
SectionEnd
