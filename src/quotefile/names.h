// Quote file names: the numbered names, and names matched ignoring case (the files were first
// made on a file system that ignored it).
#pragma once

#include <optional>
#include <string>

constexpr int kFirstQuoteNumber = 1;
constexpr int kLastQuoteNumber = 999;

// "KORVANEX.%3d" with the blanks turned into zeros: KORVANEX.007.
std::string numbered_name(int number);

// Whether the current directory has an entry of that name, ignoring case.
bool name_taken(const std::string& name);

// The existing entry that `name` stands for: the name itself when an entry of exactly that name
// exists, else the single entry of its directory that matches it ignoring case.
std::optional<std::string> existing_entry(const std::string& name);
