# Windows (MinGW) builds: JUCE as packaged here takes zlib, libpng and libjpeg
# from the system instead of its own copies, so the cross build links static
# archives of them made by build-windows.sh under COBALT_WINDOWS_DEPS; expat,
# which parses everything read from outside, comes from there too.
set (COBALT_WINDOWS_DEPS "" CACHE PATH "Prefix holding static libpng, libjpeg, zlib and expat for Windows")

foreach (required lib/libpng.a lib/libjpeg.a zlib/libz.a wrap/jpeglib.h include/jpegint.h lib/libexpat.a include/expat.h)
    if (NOT EXISTS "${COBALT_WINDOWS_DEPS}/${required}")
        message (FATAL_ERROR "COBALT_WINDOWS_DEPS has no ${required}: build for Windows with ./build-windows.sh")
    endif ()
endforeach ()

add_library (CobaltWindowsImageLibs INTERFACE)
# The wrapper folder comes first: its jpeglib.h includes the real one.
target_include_directories (CobaltWindowsImageLibs SYSTEM BEFORE INTERFACE
    "${COBALT_WINDOWS_DEPS}/wrap"
    "${COBALT_WINDOWS_DEPS}/include")
# JUCE links plain -lz; this folder holds only the static archive, so the
# linker cannot pick zlib's DLL import library instead.
target_link_directories (CobaltWindowsImageLibs BEFORE INTERFACE "${COBALT_WINDOWS_DEPS}/zlib")
target_link_libraries (CobaltWindowsImageLibs INTERFACE
    "${COBALT_WINDOWS_DEPS}/lib/libpng.a"
    "${COBALT_WINDOWS_DEPS}/lib/libjpeg.a"
    "${COBALT_WINDOWS_DEPS}/zlib/libz.a")

# Every target that compiles JUCE's modules (the plug-in and the host) gets the
# codecs, and no FLAC or Ogg Vorbis support, which would need more libraries.
target_link_libraries (juce_graphics INTERFACE CobaltWindowsImageLibs)
target_compile_definitions (juce_audio_formats INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

add_library (EXPAT::EXPAT INTERFACE IMPORTED)
target_include_directories (EXPAT::EXPAT SYSTEM INTERFACE "${COBALT_WINDOWS_DEPS}/include")
target_compile_definitions (EXPAT::EXPAT INTERFACE XML_STATIC)
target_link_libraries (EXPAT::EXPAT INTERFACE "${COBALT_WINDOWS_DEPS}/lib/libexpat.a")
