// What a pool gives its objects to come back with.
namespace RichMarkup
{
    public delegate void ReturnToPoolHandler(PoolableObject item);
}
