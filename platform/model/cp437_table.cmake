# Writes the model's code page 437 to Unicode table (kCp437ToUnicode) from
# cp437_codepoints.txt, the one list of the code page that the font is also
# rasterised from: each byte as its first code point, or the one marked `*`.
#
#   cmake -DCODEPOINTS=cp437_codepoints.txt -DOUT=cp437_table.cpp -P cp437_table.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${CODEPOINTS}" lines REGEX "^[0-9a-fA-F]")
list(LENGTH lines count)
if(NOT count EQUAL 256)
  message(FATAL_ERROR "${CODEPOINTS}: ${count} bytes, not 256")
endif()

set(expected 0)
set(rows "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "[^ \t]+" fields "${line}")
  list(POP_FRONT fields byte)
  math(EXPR byte "0x${byte}")
  if(NOT byte EQUAL expected)
    message(FATAL_ERROR "${CODEPOINTS}: byte ${byte} where ${expected} belongs")
  endif()
  list(GET fields 0 chosen)
  foreach(field IN LISTS fields)
    if(field MATCHES "^([0-9a-fA-F]+)\\*$")
      set(chosen "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  string(TOUPPER "${chosen}" chosen)
  math(EXPR column "${byte} % 8")
  if(column EQUAL 0)
    string(APPEND rows "\n   ")
  endif()
  string(APPEND rows " 0x${chosen},")
  math(EXPR expected "${expected} + 1")
endforeach()

file(WRITE "${OUT}.new" "// Made by cp437_table.cmake from cp437_codepoints.txt.\n#include \"cp437.h\"\n\nnamespace pc {\n\n"
     "const std::array<char32_t, 256> kCp437ToUnicode = {${rows}\n};\n\n}  // namespace pc\n")
# Written only when it changed, so that a rebuild compiles nothing again.
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
