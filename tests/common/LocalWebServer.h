/*
 * The constructor opens a listening socket and starts one thread, which serves clients one after
 * another until the destructor raises the stop flag and joins it. The test thread may read the
 * connection count and the request lines while that thread runs, so the count is atomic and the
 * list sits behind a mutex. The port is settled before the thread starts and needs no lock.
 */
#pragma once

// A web server on 127.0.0.1 for one test: it answers every request with the same body and
// counts the connections made to it, so a test can tell whether anything reached it.

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class LocalWebServer {
public:
    explicit LocalWebServer(QByteArray body, QByteArray contentType = "image/png")
        : m_body(std::move(body)), m_contentType(std::move(contentType))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is left at 0 for bind, so the kernel picks a free one and getsockname writes it
        // back into address. If a step fails, no thread starts and Port() stays 0.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_socket, 16) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LocalWebServer()
    {
        // The flag must be set before the join, or Serve would loop forever. The socket is closed
        // only after the join, so the thread never polls a descriptor number that has been given
        // away.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    int Port() const { return m_port; }
    int Connections() const { return m_connections; }
    // The first line of each request, such as "GET /x.png HTTP/1.1".
    QList<QByteArray> Requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            // The 50 ms limit lets an idle loop look at m_stop again.
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Counted before anything is read, so a client that connects and sends nothing still
            // shows.
            ++m_connections;
            QByteArray request;
            char buffer[4096];
            pollfd reading{client, POLLIN, 0};
            // Reads up to the blank line that ends the headers, which may arrive over several
            // reads. A client silent for 1000 ms is answered with whatever came.
            while (!request.contains("\r\n\r\n") && ::poll(&reading, 1, 1000) > 0) {
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                request.append(buffer, got);
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests.append(request.left(request.indexOf("\r\n")));
            }
            const QByteArray reply = "HTTP/1.0 200 OK\r\nContent-Type: " + m_contentType + "\r\nContent-Length: "
                + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
            [[maybe_unused]] const ssize_t sent = ::write(client, reply.constData(), size_t(reply.size()));
            ::close(client);
        }
    }

    QByteArray m_body;
    QByteArray m_contentType;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
