# Writes the builtin resource file's description: the file statement, then each
# fragment with every "@path" replaced by that file's text as one quoted token
# (\\, \", \n, \t escaped; carriage returns dropped). With -DNO_FILE_LINE=ON the
# fragments name their files themselves (test levels that embed builtin sources).
#   cmake -DROOT=<tree> -DOUTPUT=<description> -DFRAGMENTS=<a;b> -P WriteDescription.cmake
set(description "file \"norva default resources\"\n")
if(NO_FILE_LINE)
  set(description "")
endif()
foreach(fragment ${FRAGMENTS})
  file(READ ${fragment} text)
  string(REGEX MATCHALL "@[^\n\" ]+" includes "${text}")
  foreach(include ${includes})
    string(SUBSTRING "${include}" 1 -1 path)
    file(READ ${ROOT}/${path} source)
    string(REPLACE "\\" "\\\\" source "${source}")
    string(REPLACE "\"" "\\\"" source "${source}")
    string(REPLACE "\r" "" source "${source}")
    string(REPLACE "\n" "\\n" source "${source}")
    string(REPLACE "\t" "\\t" source "${source}")
    string(REPLACE "${include}" "\"${source}\"" text "${text}")
  endforeach()
  string(APPEND description "${text}")
endforeach()
file(WRITE ${OUTPUT} "${description}")
