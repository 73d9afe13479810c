# A capture's pixel digests check the rows they hashed against the final
# canvas by XXH3 (Debian libxxhash), as paint's pixel buffers do.
target_link_libraries(ombrix_shot PRIVATE ombrix::dep::xxhash)
