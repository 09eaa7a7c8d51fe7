# A layer's headers are included by their path from the top of the tree
# ("engine/pdfkit/page_bitmap.h"), but a target sees only its own layer and the layers it
# links: each layer exports an include root of its own, a folder in the build tree that
# holds a single symbolic link named like the layer's folder and pointing at it
# (include_roots/fenwolde_pdfkit/engine/pdfkit -> <source>/engine/pdfkit). An include
# that points up the layers ("engine/..." from imagekit) therefore does not build.
# engine/pdfkit sits inside engine/, so the engine's root shows it too; the engine links
# it anyway.

# fenwolde_include_root(target path folder): `target` exports the include root in which
# `path` ("engine/pdfkit") names the source folder `folder`.
function(fenwolde_include_root target path folder)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
  get_filename_component(link_parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${folder} ${root}/${path} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# fenwolde_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]) builds the layer of the
# calling folder as one static library.
function(fenwolde_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  fenwolde_include_root(${name} ${path} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
