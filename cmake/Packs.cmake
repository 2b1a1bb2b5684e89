# The sample stage pack, built next to the binary as a pack a player would be given:
#   ${CMAKE_BINARY_DIR}/packs/<name>/pack.json           copied from assets/packs/<name>/
#   ${CMAKE_BINARY_DIR}/packs/<name>/backgrounds/*.svg   copied: a pack's SVG is rasterised when it loads
#   ${CMAKE_BINARY_DIR}/packs/<name>/characters, icons   drawn as SVG by artgen from the pack's looks.txt
#   ${CMAKE_BINARY_DIR}/packs/<name>/music/*.flac        rendered by musicgen from the pack's note patterns
# Run the game with --packs ${CMAKE_BINARY_DIR}/packs to see it in the menu. Included by Assets.cmake,
# whose tools and settings it uses.

set(QUIBBLO_PACK_DIR ${CMAKE_BINARY_DIR}/packs)

function(quibblo_sample_pack name)
  set(src ${QUIBBLO_ROOT}/assets/packs/${name})
  set(out ${QUIBBLO_PACK_DIR}/${name})
  set(outputs)
  foreach(file pack.json backgrounds/bg1.svg backgrounds/bg2.svg)
    add_custom_command(
      OUTPUT ${out}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src}/${file} ${out}/${file}
      DEPENDS ${src}/${file}
      COMMENT "Copying packs/${name}/${file}"
      VERBATIM)
    list(APPEND outputs ${out}/${file})
  endforeach()

  quibblo_look_book_svgs(${src}/looks.txt drawn)
  set(svgs)
  foreach(svg ${drawn})
    list(APPEND svgs ${out}/${svg}.svg)
  endforeach()
  add_custom_command(
    OUTPUT ${svgs}
    COMMAND ${QUIBBLO_TOOL_ENV} $<TARGET_FILE:artgen> ${src}/looks.txt ${out}
    DEPENDS ${src}/looks.txt artgen
    COMMENT "Drawing the characters and icons of packs/${name}"
    VERBATIM)
  list(APPEND outputs ${svgs})

  file(GLOB patterns CONFIGURE_DEPENDS ${src}/music/*.txt)
  foreach(pattern ${patterns})
    get_filename_component(stem ${pattern} NAME_WE)
    set(flac ${out}/music/${stem}.flac)
    add_custom_command(
      OUTPUT ${flac}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/music
      COMMAND ${QUIBBLO_TOOL_ENV} $<TARGET_FILE:musicgen> ${pattern} -o ${flac}
              --soundfont ${QUIBBLO_SOUND_FONT} --target ${QUIBBLO_LOUDNESS_TARGET}
      DEPENDS ${pattern} musicgen
      COMMENT "Rendering packs/${name}/music/${stem}.flac"
      VERBATIM)
    list(APPEND outputs ${flac})
  endforeach()
  add_custom_target(quibblo_pack_${name} ALL DEPENDS ${outputs})
  add_dependencies(quibblo quibblo_pack_${name})
endfunction()

quibblo_sample_pack(coral-cove)
