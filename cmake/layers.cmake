# The program's layers, one folder of src each, with the layers each may use directly. The
# terminal build makes one library of each; the web build compiles the same folders.
set(KORVANEX_LAYERS pc lines cryptoquote puzzlemaker workbench words translation console kit hw quotefile
  solvefile help puzzle shell)
set(KORVANEX_USES_pc)
set(KORVANEX_USES_cryptoquote)
set(KORVANEX_USES_lines)
set(KORVANEX_USES_puzzlemaker cryptoquote words)
set(KORVANEX_USES_workbench cryptoquote words)
set(KORVANEX_USES_words lines)
set(KORVANEX_USES_translation cryptoquote pc)
set(KORVANEX_USES_console translation)
set(KORVANEX_USES_kit pc)
set(KORVANEX_USES_hw pc)
set(KORVANEX_USES_quotefile cryptoquote pc)
set(KORVANEX_USES_solvefile quotefile workbench puzzlemaker)
set(KORVANEX_USES_help kit)
set(KORVANEX_USES_puzzle help kit quotefile solvefile words workbench puzzlemaker)
set(KORVANEX_USES_shell puzzle hw)

# The sources of a layer: its folder's, the process entry left to the executable.
function(korvanex_layer_sources layer root out)
  file(GLOB sources CONFIGURE_DEPENDS ${root}/src/${layer}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/shell/entry\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The folders a layer sees: its own and, through what it uses, every one below it.
function(korvanex_layer_sees layer out)
  set(seen ${layer})
  foreach(used ${KORVANEX_USES_${layer}})
    korvanex_layer_sees(${used} below)
    list(APPEND seen ${below})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# An include folder holding links to just these folders of src: compiled against it, a source
# that includes a header of any other folder fails with "No such file".
function(korvanex_include_view name out)
  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()
