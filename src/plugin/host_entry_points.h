// The host application's module and the entry points a module instance may call in it ("fSendData",
// "fSendString", "fSendByte"). The framework only looks them up; the concrete module decides how to use them.
//
// Lock rule: written and read only by commands, under the instance's command lock.
#pragma once

#include "platform/module.h"

namespace quendra {

class HostEntryPoints {
 public:
  // LOAD: forgets the entry points and, for a host module, counts the instance as a user of the host's icon
  // and looks the entry points up in it.
  void Take(platform::ModuleHandle host_module);
  // The UNLOAD that ends a load: gives up the icon when that load counted itself; at its end it forgets the
  // host module.
  void ReleaseIcon();
  void ForgetModule() { module_ = 0; }

  platform::ModuleHandle Module() const { return module_; }
  void* SendData() const { return send_data_; }  // null when the host has none
  void* SendString() const { return send_string_; }
  void* SendByte() const { return send_byte_; }

 private:
  platform::ModuleHandle module_ = 0;
  void* send_data_ = nullptr;
  void* send_string_ = nullptr;
  void* send_byte_ = nullptr;
};

}  // namespace quendra
