# The libraries compile their files in batches of eight, one compiler run each: the headers a
# batch shares are then read and their templates instantiated once a batch instead of once a
# file. Each file's own helpers live in an anonymous namespace, so two files of a batch must not
# give different things the same name there (message numbers have their table for that reason).
# -DKV_UNITY=OFF compiles file by file (quicker when one file changes over and over).
option(KV_UNITY "Compile the libraries' files in batches" ON)

# kv_unity(TARGET): TARGET's files compile in batches when KV_UNITY is on.
function(kv_unity target)
  if(KV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
