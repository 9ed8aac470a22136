// What the stand-in does beneath HTTP: the sockets of the connections it accepted, for the
// faults that answer with raw bytes and for a stop that must not wait for idle connections.
#pragma once

#include <atomic>
#include <string>

namespace zvdev {

// The socket of this process that was accepted on port from the peer's port, or -1.
int AcceptedSocket(int port, int peerPort);

// Ends every connection this process accepted on port: a connection kept open between
// requests would otherwise hold its worker until the server's keep-alive time runs out.
void EndAcceptedConnections(int port);

// Sends the bytes whole; false when the connection failed.
bool SendAll(int fd, const std::string& bytes);

// Sends the head (status line and header lines, each ending in CRLF, and the empty line) and
// the body the slowest way that still moves: the status line at once, then each further line
// of the head and each byte of the body everyMs apart. Stops when the connection fails or
// stop is set.
void Trickle(int fd, const std::string& head, const std::string& body, int everyMs,
             const std::atomic<bool>& stop);

} // namespace zvdev
