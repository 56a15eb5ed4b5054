// The SID Windows gives a service of its own (NT SERVICE\NAME) when the
// service's SID type is unrestricted: S-1-5-80 followed by the SHA-1 of the
// service's name, upper-cased, in UTF-16LE, read as five 32-bit
// little-endian numbers. Computed here, so that the rights of a server's
// folder name its service without a lookup (which needs the service to be
// registered first, and which Wine cannot answer).
#pragma once

#include <string>

// "S-1-5-80-w1-w2-w3-w4-w5" for the service `service_name`, which holds only
// ASCII characters (server_name.h): their upper case is the ASCII one.
std::string service_sid(const std::string& service_name);
