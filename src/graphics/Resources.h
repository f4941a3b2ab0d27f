#pragma once
// Pictures built into the program ("EXFONT", "LOGO1"), looked up by name. Names match
// without regard to ASCII case, as resource names always have.

#include <cstdint>
#include <span>
#include <string>

// The bytes are static data of the program: they must outlive every lookup. Registering
// a name again replaces the earlier bytes.
void RegisterResource(std::string name, std::span<const uint8_t> bytes);
// Empty when no resource has that name.
std::span<const uint8_t> FindResource(const std::string& name);
