# cmake -DSRC=file -DDST=file -P copyifmissing.cmake: copies SRC to DST only when DST is not there.
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
