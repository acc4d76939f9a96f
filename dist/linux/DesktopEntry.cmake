# Install step: writes the launcher entry with the installed program's full path, so the entry
# starts the game whether or not its bin/ folder is on the PATH. Set before it runs:
# LEDGEHOP_DESKTOP_IN (the template), LEDGEHOP_DESKTOP_OUT, LEDGEHOP_BINDIR.
if(IS_ABSOLUTE "${LEDGEHOP_BINDIR}")
  set(program "${LEDGEHOP_BINDIR}/ledgehop")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${LEDGEHOP_BINDIR}/ledgehop")
endif()
# Exec holds a quoted argument: inside the quotes, a backslash, quote, backtick or dollar sign
# takes a backslash before it; the entry's own string escape then doubles every backslash, and
# a percent sign is doubled so it is no field code.
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(LEDGEHOP_DESKTOP_EXEC "\"${quoted}\"")
configure_file("${LEDGEHOP_DESKTOP_IN}" "${LEDGEHOP_DESKTOP_OUT}" @ONLY)
