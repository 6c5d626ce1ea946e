# A build links about a hundred programs (kvpx, the window, each test) against the static
# libraries and their debug information; mold or lld does that several times faster than the
# system's linker. KV_LINKER picks one (mold, lld, or "default" for the system's); left empty,
# the first of mold and lld that the compiler can use is taken, else the system's.
include(CheckLinkerFlag)

set(KV_LINKER "" CACHE STRING "Linker: mold, lld or default (empty: the fastest one found)")

function(kv_choose_linker)
  set(candidates mold lld)
  if(KV_LINKER)
    set(candidates ${KV_LINKER})
  endif()
  foreach(linker ${candidates})
    if(linker STREQUAL "default")
      return()
    endif()
    string(MAKE_C_IDENTIFIER "KV_LINKER_${linker}_WORKS" works)
    check_linker_flag(CXX "-fuse-ld=${linker}" ${works})
    if(${works})
      message(STATUS "Linking with ${linker}")
      add_link_options("-fuse-ld=${linker}")
      return()
    endif()
    if(KV_LINKER)
      message(WARNING "KV_LINKER=${KV_LINKER} does not work with this compiler; the default linker links")
    endif()
  endforeach()
endfunction()
kv_choose_linker()
