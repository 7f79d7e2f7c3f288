# Writes the desktop entry into its place at install time, when the prefix is known: the entry
# starts the program by its installed path, whatever PATH the desktop has. A path with
# characters that the Exec key treats specially is quoted and escaped as that key wants it
# (backslash, quote, backquote and dollar escaped inside the quotes, then every backslash
# doubled for the entry's string); a % is doubled anywhere.
set(program "${CMAKE_INSTALL_PREFIX}/${ZEB_INSTALL_BINDIR}/zebprimer")

set(ZEB_PROGRAM "${program}")
if(NOT ZEB_PROGRAM MATCHES "^[A-Za-z0-9/._+%-]+$")
  string(REPLACE "\\" "\\\\" ZEB_PROGRAM "${ZEB_PROGRAM}")
  string(REPLACE "\"" "\\\"" ZEB_PROGRAM "${ZEB_PROGRAM}")
  string(REPLACE "`" "\\`" ZEB_PROGRAM "${ZEB_PROGRAM}")
  string(REPLACE "$" "\\$" ZEB_PROGRAM "${ZEB_PROGRAM}")
  string(REPLACE "\\" "\\\\" ZEB_PROGRAM "${ZEB_PROGRAM}")
  set(ZEB_PROGRAM "\"${ZEB_PROGRAM}\"")
endif()
string(REPLACE "%" "%%" ZEB_PROGRAM "${ZEB_PROGRAM}")
# TryExec is a plain string: only its backslashes are escaped.
string(REPLACE "\\" "\\\\" ZEB_TRY_PROGRAM "${program}")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ZEB_INSTALL_DATADIR}/applications/zebprimer.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${ZEB_DESKTOP_ENTRY_IN}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
