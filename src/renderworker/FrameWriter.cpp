/*
 * Carries the worker's side of the talk with the program: commands come in as lines of text on
 * standard input, answers go out as binary frames on a descriptor of their own. TakeFrameOutput
 * has to run before anything prints; its descriptor goes to a FrameWriter, and ServeCommands then
 * hands each command to a PageSession until the input ends or a write has failed.
 */
#include "FrameWriter.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int TakeFrameOutput()
{
    // The copy is taken before descriptor 1 is replaced below, and is numbered 3 or higher so that
    // it cannot land on a standard descriptor that happens to be closed.
    const int frames = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (frames < 0 || nothing < 0 || ::dup2(nothing, 1) < 0)
        return -1;
    return frames;
}

void FrameWriter::Send(RenderProtocol::FrameKind kind, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                       const void* payload, std::size_t bytes)
{
    RenderProtocol::FrameHeader header;
    header.kind = kind;
    header.a = a;
    header.b = b;
    header.c = c;
    header.payloadBytes = bytes;
    if (WriteAll(&header, sizeof header) && bytes > 0)
        WriteAll(payload, bytes);
}

bool FrameWriter::WriteAll(const void* data, std::size_t bytes)
{
    const char* at = static_cast<const char*>(data);
    while (m_good && bytes > 0) {
        // A write may take part of the data only: of 10 bytes with 4 written, the next round
        // offers the remaining 6.
        const ssize_t written = ::write(m_fd, at, bytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_good = false;
            break;
        }
        at += written;
        bytes -= std::size_t(written);
    }
    return m_good;
}

namespace {

// One command line from standard input, without its line end; false at its end.
bool ReadCommand(std::string* line)
{
    line->clear();
    for (;;) {
        const int c = std::getc(stdin);
        if (c == EOF)
            return !line->empty();
        if (c == '\n')
            return true;
        // A line past this bound ends the serving, just as the end of the input does.
        if (line->size() > 65536)
            return false;
        line->push_back(char(c));
    }
}

} // namespace

void ServeCommands(FrameWriter& out, PageSession& session)
{
    std::string line;
    while (out.Good() && ReadCommand(&line)) {
        if (line.rfind("open ", 0) == 0) {
            session.Open(line.substr(5));
        } else if (line.rfind("paint ", 0) == 0) {
            long page = -1;
            long width = 0;
            long height = 0;
            if (std::sscanf(line.c_str() + 6, "%ld %ld %ld", &page, &width, &height) != 3)
                out.Fail(RenderProtocol::Failure::BadCommand);
            else
                session.Paint(page, width, height);
        } else if (line == "close") {
            session.Close();
        } else {
            out.Fail(RenderProtocol::Failure::BadCommand);
        }
    }
}
