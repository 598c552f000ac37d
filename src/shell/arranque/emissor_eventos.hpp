#pragma once

// The export jobs' event emission, carried by the window framework to every page.

#include "pdf_export/eventos.hpp"
#include "platform/webview/aplicacao.hpp"

namespace zavel::shell {

class EmissorJanelas final : public pdf_export::EmissorEventos {
 public:
  explicit EmissorJanelas(webview::Aplicacao app) : app_(std::move(app)) {}
  Resultado<void> emitir(std::string_view evento, std::string_view payload_json) const override {
    return app_.emitir(evento, payload_json);
  }

 private:
  webview::Aplicacao app_;
};

}  // namespace zavel::shell
