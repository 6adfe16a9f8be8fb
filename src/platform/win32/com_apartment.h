// ComApartment: COM for the calling thread while the object lives (a
// single-threaded apartment, as the shell's dialogs want). Nested ones are
// fine: COM counts them.
#pragma once

#include <objbase.h>

namespace tarvik {

class ComApartment {
 public:
  ComApartment()
      : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  ~ComApartment() {
    if (ok_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool ok_;
};

}  // namespace tarvik
