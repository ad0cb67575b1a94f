// Multisampled drawing for a window whose own framebuffer has one sample: the frame is drawn into a
// multisampled framebuffer of the window's size, then resolved into the window's. It needs OpenGL ES 3
// (multisampled renderbuffers and framebuffer blits, looked up at run time); where the context lacks
// them, or the driver refuses the framebuffer, Begin answers false and drawing goes straight to the
// window.
#pragma once

#include <GLES2/gl2.h>

namespace Vantage::Desktop {

class MsaaTarget {
public:
    // Looks the ES 3 entry points up through `getProcAddress` (SDL_GL_GetProcAddress) when the current
    // context is ES 3 or later; `samples` is capped at the driver's maximum.
    MsaaTarget(void* (*getProcAddress)(const char*), int samples);
    ~MsaaTarget();
    MsaaTarget(const MsaaTarget&) = delete;
    MsaaTarget& operator=(const MsaaTarget&) = delete;

    // Binds the multisampled framebuffer (made or remade for this size) for the frame's drawing; false
    // (and the window's framebuffer bound) when multisampling is not available.
    bool Begin(int width, int height);
    // Resolves the frame into the window's framebuffer and leaves that bound.
    void End();
    // The entry points are there and the driver has not refused the framebuffer.
    bool Available() const { return m_storage && !m_failed; }
    // Samples per pixel of the drawing: 0 until the first successful Begin, or without multisampling.
    int Samples() const { return m_ready ? m_samples : 0; }

private:
    void Release();

    using StorageMultisample = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
    using Blit = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    StorageMultisample m_storage = nullptr;
    Blit m_blit = nullptr;
    int m_samples = 0;
    bool m_failed = false; // the driver refused once: no more tries
    bool m_ready = false;
    int m_width = 0, m_height = 0;
    GLuint m_framebuffer = 0, m_colour = 0, m_depth = 0;
};

} // namespace Vantage::Desktop
