// The library's base component: remembers the web-image requests it started so that they are cancelled
// when the component goes away.
#pragma once

#include "engine/scene/Component.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace GVCore::Utils {

// The web-image loader behind ImageRequest. This build has no network image service: requests are
// handed to whatever the application installs (none by default, which drops them).
class WebImageLoader {
public:
    using Callback = std::function<void()>;
    using ProgressCallback = std::function<void(float)>;
    struct Request {
        std::string url;
        Callback callback;
        Callback failedCallback;
        ProgressCallback progressCallback;
        std::string cancelKey;
        float requestTimeout = 0;
    };
    static void SetHandlers(std::function<void(const Request&)> request,
                            std::function<void(const std::string&)> cancel);
    static void Send(const Request& request);
    static void Cancel(const std::string& cancelKey);
};

class BaseBehaviour : public Engine::Component {
public:
    // Records the cancel key (when not empty) and hands the request to the web-image loader.
    void ImageRequest(const std::string& url, WebImageLoader::Callback callback,
                      WebImageLoader::Callback failedCallback,
                      WebImageLoader::ProgressCallback progressCallback, const std::string& cancelKey,
                      float requestTimeout);
    const std::optional<std::vector<std::string>>& ImageRequests() const { return m_imageRequests; }

    // Cancels the recorded requests in order, then forgets them.
    void OnDestroy() override;

protected:
    std::optional<std::vector<std::string>> m_imageRequests; // created by the first recorded request
};

} // namespace GVCore::Utils
