/*
 * Opens a shared library through SDL and looks up its functions, keeping the first failure's
 * message.
 */
#include "platform/desktop/LibraryBinder.hpp"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_loadso.h>

namespace lh::desktop {

LibraryBinder::LibraryBinder(const char* soname, std::string& error)
    : m_soname(soname), m_error(error), m_handle(SDL_LoadObject(soname)), m_ok(m_handle) {
    if (!m_handle) m_error = std::string("cannot load ") + soname + ": " + SDL_GetError();
}

void* LibraryBinder::Find(const char* name) {
    if (!m_handle) return nullptr;
    void* fn = SDL_LoadFunction(m_handle, name);
    // Once m_ok is false, later misses still return null but leave the error text alone.
    if (!fn && m_ok) {
        m_error = std::string(m_soname) + " has no " + name;
        m_ok = false;
    }
    return fn;
}

}  // namespace lh::desktop
