# What LEIA-ME.txt.in says in the folder the setup program installs (Texts.cmake).
set(TIRO_HOW_TO_START [[
Abra Tiro ao Balão no menu Iniciar, ou pelo atalho na área de trabalho se
você o criou ao instalar. O jogo está instalado nesta pasta para todos os
usuários do computador.]])
set(TIRO_KEEPING [[
Atualizar
---------
Para instalar uma versão nova, abra o programa de instalação dela: ele põe a
versão nova no lugar desta, na mesma pasta. Os recordes dos jogadores ficam
como estão.

Desinstalar
-----------
Em Configurações > Aplicativos (ou Painel de Controle > Programas e
Recursos), escolha Tiro ao Balão e Desinstalar; ou abra Desinstalar.exe nesta
pasta. Os recordes de cada jogador ficam na pasta dele
(%APPDATA%\TiroAoBalao) e não são apagados.

Requisitos: Windows 10 ou 11, de 64 bits.]])
