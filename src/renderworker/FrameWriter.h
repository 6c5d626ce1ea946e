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

// One command line from standard input, without its line end; false at its end.
bool ReadCommand(std::string* line);
