/*
 * Makes scratch folders that live as long as their TempDir, and reads and writes whole binary
 * files.
 */
#include "MiniSave.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarlo::test {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarlo-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl now holds the real name.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir()
{
    // Taking ec keeps a failed cleanup from throwing, which in a destructor would end the program.
    std::error_code ec;
    // Without owner write access, remove_all could not delete the folder's entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quarlo::test
