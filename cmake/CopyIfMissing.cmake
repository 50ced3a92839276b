# cmake -DFROM=<file> -DTO=<file> -P CopyIfMissing.cmake
# Copies FROM to TO unless TO exists (it may hold the user's edits).
if(NOT EXISTS "${TO}")
  file(COPY_FILE "${FROM}" "${TO}.new")
  file(RENAME "${TO}.new" "${TO}")
endif()
