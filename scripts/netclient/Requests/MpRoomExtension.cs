// The server-side extension of a room to create.
namespace Mpx.Requests
{
    public class MpRoomExtension
    {
        readonly string id;
        readonly string className;

        public MpRoomExtension(string id, string className)
        {
            this.id = id;
            this.className = className;
            PropertiesFile = MpRequestBase.DefaultLiteral;
        }

        public string Id { get { return id; } }
        public string ClassName { get { return className; } }
        public string PropertiesFile { get; set; }
    }
}
