# Writes the site's service worker from its template: the list of the site's files and a
# version made from their contents. Run by the build with SITE, NAMES (the files, separated by
# commas) and TEMPLATE set.
string(REPLACE "," ";" files "${NAMES}")
list(SORT files)
set(digests "")
set(list "")
foreach(name ${files})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND list "  './${name}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES "${list}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
