# The device backends every device target is built for. With CUDA the
# primary targets (meshalign, pairreg_accel, rotbench, ...) use the CUDA
# runtime and each also gets an emulated twin named <target>_emu, which the
# tests run; without CUDA the primary targets are the emulated ones.
if(PAIRREG_WITH_CUDA)
  set(PAIRREG_DEVICE_BACKENDS cuda emu)
  set(PAIRREG_EMU_SUFFIX _emu)
  find_package(CUDAToolkit REQUIRED)
else()
  set(PAIRREG_DEVICE_BACKENDS emu)
  set(PAIRREG_EMU_SUFFIX "")
endif()

# pairreg_device_target(<base> <backend> <out-var>): the target name of
# <base> on <backend>.
function(pairreg_device_target base backend out)
  if(backend STREQUAL "emu")
    set(${out} ${base}${PAIRREG_EMU_SUFFIX} PARENT_SCOPE)
  else()
    set(${out} ${base} PARENT_SCOPE)
  endif()
endfunction()

# pairreg_device_primary(<backend> <out-var>): TRUE for the backend whose
# targets are installed.
function(pairreg_device_primary backend out)
  list(GET PAIRREG_DEVICE_BACKENDS 0 primary)
  if(backend STREQUAL primary)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# pairreg_add_device_library(<base> <backend> SOURCES ... PUBLIC_LIBS ...
# PRIVATE_LIBS ...): the library <base> on one backend; the primary one is
# installed and exported like every library, a twin stays in the build.
function(pairreg_add_device_library base backend)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  pairreg_device_target(${base} ${backend} name)
  pairreg_device_primary(${backend} primary)
  if(primary)
    pairreg_add_library(${name} SOURCES ${ARG_SOURCES}
      PUBLIC_LIBS ${ARG_PUBLIC_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name}
      PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# pairreg_add_device_program(<base> <backend> SOURCES ... LIBS ...): the
# program <base> on one backend; only the primary one is installed.
function(pairreg_add_device_program base backend)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  pairreg_device_target(${base} ${backend} name)
  pairreg_device_primary(${backend} primary)
  if(primary)
    pairreg_add_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()
