#pragma once

#include "conversion/RenderProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the worker's frames whole to the descriptor the program reads; once a write fails (the
// program is gone) nothing more is written.
class FrameWriter {
public:
    explicit FrameWriter(int fd) : m_fd(fd) {}

    void Send(RenderProtocol::FrameKind kind, std::uint32_t a, std::uint32_t b, std::uint32_t c, const void* payload,
              std::size_t bytes);
    void Fail(RenderProtocol::Failure failure, std::uint32_t detail = 0)
    {
        Send(RenderProtocol::FrameKind::Failed, std::uint32_t(failure), detail, 0, nullptr, 0);
    }
    bool Good() const { return m_good; }

private:
    bool WriteAll(const void* data, std::size_t bytes);

    int m_fd;
    bool m_good = true;
};

// The standard output the worker was started with, for its frames (a descriptor of its own),
// with standard output itself made nothing: whatever the libraries print there would break the
// frames. -1 when that cannot be done.
int TakeFrameOutput();

// What a worker does with the program's commands: "open URL", "paint PAGE WIDTH HEIGHT" (page
// from 0), "close".
class PageSession {
public:
    virtual ~PageSession() = default;
    virtual void Open(const std::string& url) = 0;
    virtual void Paint(long page, long width, long height) = 0;
    virtual void Close() = 0;
};

// Serves the commands on standard input until it ends or the program is gone; a command the
// worker does not know is answered with a failure.
void ServeCommands(FrameWriter& out, PageSession& session);
