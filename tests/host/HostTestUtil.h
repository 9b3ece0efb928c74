/*
 * mkdtemp fills in the XXXXXX of a name under the system temp directory and creates that folder.
 * If it fails, the path is empty. file() joins a name onto the path with a slash, and entries()
 * lists the names directly inside the folder.
 */
#pragma once
// A scratch folder per test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace hosttest {

class ScratchDir {
public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "umbergrove-host-XXXXXX").string();
    mPath = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  // Copying is deleted so that two objects never remove the same folder.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return mPath; }
  std::string file(const std::string& name) const { return mPath + "/" + name; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(mPath))
      names.push_back(e.path().filename().string());
    return names;
  }

private:
  std::string mPath;
};

} // namespace hosttest
