// A folder of one's own for a run: the add-on's working directory, files
// written for a test. POSIX only, as the rest of this library.
#pragma once

#include <string>

// A fresh directory under the system's temporary directory, removed with its
// files when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
};
