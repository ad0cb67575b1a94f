/*
 * Passes image requests to handlers shared by the whole program, and cancels a component's
 * recorded requests when it is destroyed.
 */
#include "base/BaseBehaviour.h"

namespace GVCore::Utils {

namespace {
// The static is built on the first call, so handlers can be set during start-up whatever the order
// of other statics. It is returned by reference so that SetHandlers can assign to it.
std::function<void(const WebImageLoader::Request&)>& RequestHandler() {
    static std::function<void(const WebImageLoader::Request&)> h;
    return h;
}
std::function<void(const std::string&)>& CancelHandler() {
    static std::function<void(const std::string&)> h;
    return h;
}
} // namespace

void WebImageLoader::SetHandlers(std::function<void(const Request&)> request,
                                 std::function<void(const std::string&)> cancel) {
    RequestHandler() = std::move(request);
    CancelHandler() = std::move(cancel);
}

void WebImageLoader::Send(const Request& request) {
    if (RequestHandler())
        RequestHandler()(request);
}

void WebImageLoader::Cancel(const std::string& cancelKey) {
    if (CancelHandler())
        CancelHandler()(cancelKey);
}

void BaseBehaviour::ImageRequest(const std::string& url, WebImageLoader::Callback callback,
                                 WebImageLoader::Callback failedCallback,
                                 WebImageLoader::ProgressCallback progressCallback,
                                 const std::string& cancelKey, float requestTimeout) {
    // A key used for two requests is stored twice and cancelled twice.
    if (!cancelKey.empty()) {
        if (!m_imageRequests)
            m_imageRequests.emplace();
        m_imageRequests->push_back(cancelKey);
    }
    WebImageLoader::Send(WebImageLoader::Request{url, std::move(callback), std::move(failedCallback),
                                                 std::move(progressCallback), cancelKey, requestTimeout});
}

// Keys stay recorded when a request finishes, so the cancel handler must accept keys of finished
// requests. A derived class that overrides this has to call it, or its requests are not cancelled.
void BaseBehaviour::OnDestroy() {
    if (!m_imageRequests)
        return;
    for (const auto& key : *m_imageRequests)
        WebImageLoader::Cancel(key);
    m_imageRequests->clear();
}

} // namespace GVCore::Utils
