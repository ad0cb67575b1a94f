// The error of a malformed data file (a scene, a template, an asset): names the file, the object and the
// field. Here in the scene layer, whose objects and fields it names, so that the world can throw and catch
// it without the asset layer above.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string object, long long objectId, std::string field, std::string what)
        : std::runtime_error(Compose(file, object, objectId, field, what)), m_file(std::move(file)),
          m_object(std::move(object)), m_field(std::move(field)), m_objectId(objectId) {}

    const std::string& File() const { return m_file; }
    const std::string& ObjectName() const { return m_object; }
    const std::string& Field() const { return m_field; }
    long long ObjectId() const { return m_objectId; }

private:
    static std::string Compose(const std::string& file, const std::string& object, long long id,
                               const std::string& field, const std::string& what) {
        std::string s = "data file '" + file + "'";
        if (!object.empty() || id != 0)
            s += ", object '" + object + "'" + (id != 0 ? " (id " + std::to_string(id) + ")" : "");
        if (!field.empty())
            s += ", field '" + field + "'";
        return s + ": " + what;
    }
    std::string m_file, m_object, m_field;
    long long m_objectId;
};

} // namespace Engine
