#pragma once
// In the browser GL is WebGL 2 (OpenGL ES 3.0) through the compiler's binding: there is no
// function loader to ask, so the few loader queries the renderer makes are answered here.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>


inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
// Clip control is not part of WebGL 2: reversed depth stays off.
inline bool epoxy_has_gl_extension(const char*) { return false; }

#ifndef GL_LOWER_LEFT
#define GL_LOWER_LEFT 0x8CA1
#endif
#ifndef GL_ZERO_TO_ONE
#define GL_ZERO_TO_ONE 0x935F
#endif
#ifndef GL_NEGATIVE_ONE_TO_ONE
#define GL_NEGATIVE_ONE_TO_ONE 0x935E
#endif
inline void glClipControl(GLenum, GLenum) {}
inline void glClipControlEXT(GLenum, GLenum) {}
