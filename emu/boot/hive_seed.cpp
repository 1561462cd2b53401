#include "hive_seed.h"

#include "emu/regfile/reg_file.h"
#include "emu/registry/registry_hive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

// The *.reg files of a directory, sorted by name.
bool reg_files(const std::string& etc_dir, std::vector<std::string>& files, std::string& error) {
    DIR* d = opendir(etc_dir.c_str());
    if (!d) {
        error = "default registry " + etc_dir + ": " + std::strerror(errno);
        return false;
    }
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".reg") == 0)
            files.push_back(etc_dir + "/" + name);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    return true;
}

bool check_existing(const std::string& dir, std::string& error) {
    uint32_t code = 0;
    std::unique_ptr<hive> h = hive::open(dir, code, error);
    if (!h)
        return false;
    if (h->check() != ERROR_SUCCESS) {
        error = h->error();
        return false;
    }
    return true;
}

// Builds the hive in memory and writes it whole, synced, under a temporary
// name, which is linked into place only then: a failed or interrupted first
// boot leaves no hive behind, and a hive made meanwhile by another boot is
// never overwritten. One write and one sync, where building it on disk took
// a log, an index file and their removal.
bool seed(const std::string& dir, const std::vector<reg_file>& parts, std::string& error) {
    const std::string file = dir + "/" + kHiveFile;
    const std::string temp = file + ".seed";
    ::unlink(temp.c_str()); // what an interrupted seed left
    std::unique_ptr<hive> h = hive::create(error);
    bool ok = h != nullptr;
    for (size_t i = 0; ok && i < parts.size(); ++i)
        ok = reg_apply(*h, parts[i], error) == ERROR_SUCCESS;
    if (ok && h->save_new(temp) != ERROR_SUCCESS) {
        error = h->error();
        ok = false;
    }
    if (ok && ::link(temp.c_str(), file.c_str()) != 0) {
        error = "cannot create " + file + ": " + std::strerror(errno);
        ok = false;
    }
    // The directory is not synced: a crash that loses the new name loses
    // only the seed, which the next boot makes again, and the first flush
    // of anything written to the hive syncs the directory with the log.
    ::unlink(temp.c_str());
    return ok;
}

} // namespace

bool hive_open_or_seed(const std::string& dir, const std::string& etc_dir, std::string& error) {
    const std::string file = dir + "/" + kHiveFile;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
        return check_existing(dir, error);
    if (errno != ENOENT) {
        error = "registry hive " + file + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> files;
    if (!reg_files(etc_dir, files, error))
        return false;
    std::vector<reg_file> parts(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (!reg_read_file(files[i], parts[i], error))
            return false;
    return seed(dir, parts, error); // what this boot wrote needs no check
}

} // namespace zel
