/*
 * Each frame goes through a Begin and End pair: Begin binds a multisampled framebuffer, the caller
 * draws, and End blits the result to the window. The constructor only looks up entry points; the
 * buffers are built by the first Begin and rebuilt when the size changes. A refusal sets m_failed
 * for the life of the object, after which Begin just binds the window. All calls, the destructor
 * included, need the GL context current.
 */
#include "app/desktop/MsaaTarget.h"

#include <algorithm>
#include <cstdio>

namespace Vantage::Desktop {

namespace {

// ES 3 names, so that this file builds against the ES 2 headers alone.
constexpr GLenum READ_FRAMEBUFFER = 0x8CA8;
constexpr GLenum DRAW_FRAMEBUFFER = 0x8CA9;
constexpr GLenum MAX_SAMPLES = 0x8D57;
constexpr GLenum RGBA8 = 0x8058;
constexpr GLenum RGB8 = 0x8051;
constexpr GLenum DEPTH_COMPONENT24 = 0x81A6;

// The major version of the current ES context ("OpenGL ES 3.2 Mesa ..."), 0 when unknown.
int EsMajorVersion() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // Both numbers must parse: "OpenGL ES 3.2 Mesa" gives 3, while a desktop string such as
    // "4.6.0" does not match and gives 0.
    if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2)
        return 0;
    return major;
}

} // namespace

MsaaTarget::MsaaTarget(void* (*getProcAddress)(const char*), int samples) {
    // Returning here leaves m_storage null, which Begin and Available read as no multisampling.
    if (samples < 2 || !getProcAddress || EsMajorVersion() < 3)
        return;
    m_storage = reinterpret_cast<StorageMultisample>(getProcAddress("glRenderbufferStorageMultisample"));
    m_blit = reinterpret_cast<Blit>(getProcAddress("glBlitFramebuffer"));
    GLint most = 0;
    glGetIntegerv(MAX_SAMPLES, &most);
    // Asking for 4 where the driver allows 2 gives 2; a maximum below 2 counts as a failure.
    m_samples = std::min(samples, static_cast<int>(most));
    if (!m_storage || !m_blit || m_samples < 2)
        m_failed = true;
}

MsaaTarget::~MsaaTarget() {
    Release();
}

void MsaaTarget::Release() {
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colour)
        glDeleteRenderbuffers(1, &m_colour);
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    // Zeroed names make a repeated call harmless, and clearing m_ready makes the next Begin
    // rebuild.
    m_framebuffer = m_colour = m_depth = 0;
    m_ready = false;
}

// The colour format of the window's framebuffer (bound now): a resolve needs the same on both sides.
GLenum WindowColourFormat() {
    GLint r = 0, g = 0, b = 0, a = 0;
    glGetIntegerv(GL_RED_BITS, &r);
    glGetIntegerv(GL_GREEN_BITS, &g);
    glGetIntegerv(GL_BLUE_BITS, &b);
    glGetIntegerv(GL_ALPHA_BITS, &a);
    // Bits of 5, 6, 5 give RGB565; 8, 8, 8 with no alpha gives RGB8.
    if (r == 5 && g == 6 && b == 5)
        return GL_RGB565;
    return a > 0 ? RGBA8 : RGB8;
}

bool MsaaTarget::Begin(int width, int height) {
    if (!m_storage || m_failed || width <= 0 || height <= 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    if (!m_ready || width != m_width || height != m_height) {
        Release();
        // The bit queries describe the bound framebuffer, so the window's must be bound first.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLenum colourFormat = WindowColourFormat();
        // Errors left by earlier drawing are drained, or the check after the trial resolve would
        // blame them on this setup.
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenFramebuffers(1, &m_framebuffer);
        glGenRenderbuffers(1, &m_colour);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        m_storage(GL_RENDERBUFFER, m_samples, colourFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        m_storage(GL_RENDERBUFFER, m_samples, DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Release();
            m_failed = true;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        m_width = width;
        m_height = height;
        m_ready = true;
        // One resolve now: a driver that refuses it (formats that do not match) is found before a
        // frame is lost to it.
        End();
        if (glGetError() != GL_NO_ERROR) {
            Release();
            m_failed = true;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
    }
    // Needed after a rebuild too, since the trial End left the window bound.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return true;
}

void MsaaTarget::End() {
    if (!m_ready)
        return;
    glBindFramebuffer(READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(DRAW_FRAMEBUFFER, 0);
    // The scissor also clips blits, so a leftover rectangle would leave part of the window without
    // the new frame. It stays disabled afterwards.
    glDisable(GL_SCISSOR_TEST);
    // Source and destination rectangles are equal because a multisample resolve cannot scale.
    // Depth is not copied.
    m_blit(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace Vantage::Desktop
