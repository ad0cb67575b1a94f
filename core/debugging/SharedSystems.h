// The log systems shared by every project of the core library, numbered 0 to 39.
#pragma once

#include <string>
#include <vector>

// Gives each log system a fixed number that can be passed as the system argument of the Debugger's
// logging methods; the enumeration is unscoped, so its values convert to int by themselves.
// SystemNames supplies the matching names for Debugger::Init. The two must stay in step: a name's
// position in the list is its system's number, so SAVE_DATA is at index 28 and MAX_SYSTEMS, the
// count, comes last.
class SharedSystems {
public:
    enum Systems {
        SERVER = 0,
        OS_MESSAGES = 1,
        HTTP_REQUEST = 2,
        HTTP_RESPONSE = 3,
        HTTP_PRETTY_RESPONSE = 4,
        SERVER_OBJECT = 5,
        SERVER_CACHE = 6,
        ANALYTICS = 7,
        UA_ANALYTICS = 8,
        AUDIO = 9,
        SCREEN_MANAGER = 10,
        POPUP_MANAGER = 11,
        DRAG_AND_DROP = 12,
        QUEST = 13,
        UIIMAGE_PICKER = 14,
        CAMERA_FEED = 15,
        CORE = 16,
        WEB_IMAGE = 17,
        FACEBOOK_HELPER = 18,
        MARKET = 19,
        ADS = 20,
        GDPR = 21,
        TEXT_MANAGER = 22,
        UPGRADES_SERVER = 23,
        APPS_FLYER = 24,
        DEBUG_UTILS = 25,
        MENU_MEDIATOR = 26,
        NOTIFICATIONS = 27,
        SAVE_DATA = 28,
        EVERYPLAY = 29,
        CROSS_PROMOTION = 30,
        GAME_SETTINGS = 31,
        MUTATION_HISTORY = 32,
        SPECIAL_OFFER = 33,
        XPSYSTEM = 34,
        ECONOMY = 35,
        THEME_MANAGER = 36,
        NETWORK_MANAGER = 37,
        SUBSCRIPTIONS = 38,
        PLAYER = 39,
        MAX_SYSTEMS = 40
    };

    // Every name of the enumeration in value order, MAX_SYSTEMS included (41 names).
    static const std::vector<std::string>& SystemNames();
};
