# dos_size.cmake - prints the sizes of the parts of a linked DOS program from
# the symbols of com.ld. Run as: cmake -DNM=nm -DELF=x.elf -DCOM=X.COM -P dos_size.cmake
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
foreach(name __text_end __bss_start __bss_end __startup_start __startup_end
             __overlay_end __resident_end __startup_stack_top)
  if(NOT symbols MATCHES "([0-9a-fA-F]+) [A-Za-z?] ${name}\n")
    message(FATAL_ERROR "${ELF}: no symbol ${name}")
  endif()
  math(EXPR ${name} "0x${CMAKE_MATCH_1}")
endforeach()
math(EXPR code "${__text_end} - 0x100")
math(EXPR data "${__bss_start} - ${__text_end}")
math(EXPR bss "${__bss_end} - ${__bss_start}")
math(EXPR startup "${__startup_end} - ${__startup_start}")
math(EXPR overlay "${__overlay_end} - ${__startup_start}")
math(EXPR resident "${__resident_end}")
math(EXPR paragraphs "(${__resident_end} + 15) / 16")
math(EXPR top "${__startup_stack_top}" OUTPUT_FORMAT HEXADECIMAL)
file(SIZE ${COM} file_size)
get_filename_component(name ${COM} NAME)
message(STATUS "${name}: file ${file_size} bytes; code ${code}, data ${data} (read-only included), "
               "bss ${bss}, start-up part ${startup}, screen buffers and calculator stack ${overlay}; "
               "resident ${resident} bytes with the PSP (${paragraphs} paragraphs); top of segment used ${top}")
