#include "platform/movie/NativeModule.h"

#include "platform/movie/MovieError.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ambrel {

ModuleRegisterFn NativeModule::map(util::ByteView module, const std::string& name) {
    static const std::uint8_t elf[4] = {0x7f, 'E', 'L', 'F'};
    if (module.size() < 64 || std::memcmp(module.data(), elf, 4) != 0)
        throw MovieError("code block \"" + name + "\" is not a native module");

    int fd = ::memfd_create(("ambrel-module-" + name).c_str(), MFD_CLOEXEC);
    if (fd < 0) throw MovieError(std::string("cannot map code: memfd_create failed: ") + std::strerror(errno));
    std::size_t done = 0;
    while (done < module.size()) {
        ssize_t n = ::write(fd, module.data() + done, module.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            throw MovieError("cannot map code: writing the module failed");
        }
        done += static_cast<std::size_t>(n);
    }

    // RTLD_LOCAL keeps this copy's symbols out of every other module's
    // lookups. The dynamic linker knows objects by the text of their path,
    // and once this descriptor is closed its number is reused: the same
    // path would hand back the earlier copy instead of mapping a new one.
    // So each load spells the path differently, with its load number
    // written in steps the kernel reads as nothing ("/." for a one, "//"
    // for a zero), and the descriptor is closed once the module is mapped.
    static std::atomic<std::uint64_t> loads{0};
    std::string path = "/proc/self/fd";
    for (std::uint64_t n = ++loads; n; n >>= 1) path += (n & 1) ? "/." : "//";
    path += "/" + std::to_string(fd);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!handle) {
        const char* err = ::dlerror();
        throw MovieError("cannot map code block \"" + name + "\": " + (err ? err : "unknown error"));
    }
    // Never dlclose: objects, listeners and closures the module's code left
    // behind may still be referenced after its movie is unloaded. Its
    // context is stopped, so the code stays mapped but never runs again.
    auto fn = reinterpret_cast<ModuleRegisterFn>(::dlsym(handle, kModuleRegisterSymbol));
    if (!fn) throw MovieError("code block \"" + name + "\" exports no " + kModuleRegisterSymbol);
    return fn;
}

} // namespace ambrel
