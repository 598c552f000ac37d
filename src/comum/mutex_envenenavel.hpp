#pragma once

// A mutex around a value that remembers whether a holder failed while holding it (left its
// scope by an exception): the value may then be half-changed, so every later attempt to take
// the lock fails instead of handing it out. Each caller answers that failure with its own
// text and skips its action.

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace zavel {

template <class T>
class MutexEnvenenavel {
 public:
  class Guarda {
   public:
    Guarda(Guarda&& outra) noexcept
        : dono_(std::exchange(outra.dono_, nullptr)),
          trinco_(std::move(outra.trinco_)),
          excecoes_ao_tomar_(outra.excecoes_ao_tomar_) {}
    Guarda(const Guarda&) = delete;
    Guarda& operator=(const Guarda&) = delete;
    Guarda& operator=(Guarda&&) = delete;

    ~Guarda() {
      // More exceptions in flight than when the lock was taken: this holder is failing.
      if (dono_ != nullptr && std::uncaught_exceptions() > excecoes_ao_tomar_) {
        dono_->envenenado_ = true;
      }
    }

    T& operator*() { return dono_->valor_; }
    T* operator->() { return &dono_->valor_; }

   private:
    friend class MutexEnvenenavel;
    Guarda(MutexEnvenenavel& dono, std::unique_lock<std::mutex> trinco)
        : dono_(&dono),
          trinco_(std::move(trinco)),
          excecoes_ao_tomar_(std::uncaught_exceptions()) {}

    MutexEnvenenavel* dono_;
    std::unique_lock<std::mutex> trinco_;
    int excecoes_ao_tomar_;
  };

  MutexEnvenenavel() = default;
  explicit MutexEnvenenavel(T valor) : valor_(std::move(valor)) {}
  MutexEnvenenavel(const MutexEnvenenavel&) = delete;
  MutexEnvenenavel& operator=(const MutexEnvenenavel&) = delete;

  // The held value, or none when the lock is broken.
  std::optional<Guarda> bloquear() {
    std::unique_lock<std::mutex> trinco(mutex_);
    if (envenenado_) return std::nullopt;
    return Guarda(*this, std::move(trinco));
  }

  bool envenenado() {
    std::lock_guard<std::mutex> trinco(mutex_);
    return envenenado_;
  }

  // For whoever knows the value is sound again (tests restore a lock they broke).
  void limpar_envenenamento() {
    std::lock_guard<std::mutex> trinco(mutex_);
    envenenado_ = false;
  }

 private:
  std::mutex mutex_;
  bool envenenado_ = false;  // written and read only under mutex_
  T valor_{};
};

}  // namespace zavel
