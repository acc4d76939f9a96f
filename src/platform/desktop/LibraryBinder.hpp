#pragma once
// Internal to lh_desktop. A shared library loaded at run time (SDL_mixer, SDL_image), rather
// than with the program, and its functions bound one by one.

#include <string>

namespace lh::desktop {

/// Opens `soname` and binds its functions; the first failure names the library or the
/// function in `error`. The library stays loaded to the end of the process.
class LibraryBinder {
public:
    LibraryBinder(const char* soname, std::string& error);

    /// Sets `fn` to the library's function `name`, or to null (and the error, if the first).
    template <typename Fn>
    void Bind(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(Find(name));
    }
    /// True when the library opened and every function bound so far was found.
    bool ok() const { return m_ok; }

    /// The library of `Lib` (its kSoname, bound by its Load), loaded on the first call from
    /// any thread; null with `error` saying why when it cannot be loaded.
    template <typename Lib>
    static const Lib* LoadOnce(std::string& error) {
        static std::string loadError;
        static const Lib* loaded = [] {
            static Lib lib;
            return Lib::Load(Lib::kSoname, lib, loadError) ? &lib : nullptr;
        }();
        if (!loaded) error = loadError;
        return loaded;
    }

private:
    void* Find(const char* name);

    const char* m_soname;
    std::string& m_error;
    void* m_handle = nullptr;
    bool m_ok = false;
};

}  // namespace lh::desktop
