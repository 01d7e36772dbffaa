# Writes the bytes of IN into OUT as `extern const unsigned char kStationTableBytes[]`
# and its length, so the table is part of the program and needs no file at run time.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR len "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" body "${body}")
file(WRITE "${OUT}" "// Generated from data/stations.txt; do not edit.\n#include <cstddef>\n"
  "extern const unsigned char kStationTableBytes[];\nextern const std::size_t kStationTableSize;\n"
  "const unsigned char kStationTableBytes[] = {\n${body}\n};\nconst std::size_t kStationTableSize = ${len};\n")
