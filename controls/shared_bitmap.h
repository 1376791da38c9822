// One GDI bitmap per resource id for all windows of the module that draw with it: each user
// holds a strong reference, the cache a weak one, so the bitmap lives exactly while it is used.
#pragma once

#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/winapi/types.h"

namespace widgora {

/// The module whose resources hold bitmap `id`: the current resource module when it has it,
/// else Widgora itself; null when neither does.
HINSTANCE FindBitmapModule(UINT id);

template <UINT Id>
class CSharedBitmap {
 public:
  /// Owns its bitmap handle (null when the resource could not be loaded: users then draw from
  /// the memory DC's default bitmap).
  class SmartBitmap {
   public:
    SmartBitmap() = default;
    ~SmartBitmap() {
      if (handle_) ::DeleteObject(handle_);
    }
    SmartBitmap(const SmartBitmap&) = delete;
    SmartBitmap& operator=(const SmartBitmap&) = delete;
    void Attach(HBITMAP h) { handle_ = h; }
    HBITMAP handle() const { return handle_; }
    operator HBITMAP() const { return handle_; }

   private:
    HBITMAP handle_ = nullptr;
  };

  /// The shared bitmap, loaded when no window holds it. UI thread only: the check and the load
  /// take no lock.
  static std::shared_ptr<SmartBitmap> Get() {
    static std::weak_ptr<SmartBitmap> cache;  // thread-safe initialisation only
    if (!cache.expired()) return cache.lock();
    auto bitmap = std::make_shared<SmartBitmap>();
    if (HINSTANCE module = FindBitmapModule(Id)) bitmap->Attach(::LoadBitmapW(module, MAKEINTRESOURCEW(Id)));
    cache = bitmap;
    return bitmap;
  }
};

}  // namespace widgora
