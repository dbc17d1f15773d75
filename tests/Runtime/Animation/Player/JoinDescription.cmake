# Writes the player's description: HEADER, then CLIP without its file line, so
# the clip's objects join the header's file.
#   cmake -DHEADER=<file> -DCLIP=<file> -DOUTPUT=<file> -P JoinDescription.cmake
file(READ ${HEADER} header)
file(READ ${CLIP} clip)
string(REGEX REPLACE "(^|\n)file [^\n]*\n" "\\1" clip "${clip}")
file(WRITE ${OUTPUT} "${header}${clip}")
