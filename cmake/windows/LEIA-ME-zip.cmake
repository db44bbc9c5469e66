# What LEIA-ME.txt.in says in the zip (Texts.cmake).
set(TIRO_HOW_TO_START [[
Descompacte o arquivo .zip em qualquer pasta e abra tiro-ao-balao.exe. Não
é preciso instalar nada. Mantenha o programa junto das pastas images, sounds
e docs.]])
set(TIRO_KEEPING [[
Requisitos: Windows 7 ou mais novo, de 64 bits.]])
