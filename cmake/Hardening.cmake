# The programs parse decks, images and .plf files that come from anywhere: they are built with
# the hardening Debian builds its packages with (dpkg-buildflags with hardening=+bindnow), in the
# package and in every other build alike. The sanitizer and fuzzing builds leave it out: their
# own checks cover the same ground, and FORTIFY's wrappers hide accesses from AddressSanitizer.
if(NOT KV_SANITIZE AND NOT KV_FUZZ)
  target_compile_options(kv_common INTERFACE
    -fstack-protector-strong -Wformat -Werror=format-security)
  # FORTIFY needs an optimising compile: every configuration but Debug is one (tests at -Og too).
  target_compile_definitions(kv_common INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  target_link_options(kv_common INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
