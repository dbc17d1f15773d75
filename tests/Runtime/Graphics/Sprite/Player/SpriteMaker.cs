// Adds two sprite renderers of the level's sprite when the level starts: one
// at (-1.5, 0, 5) tinted (1, 0.5, 1), one at (1.5, 0, 5) tinted (0, 1, 1).
using NorvaEngine;

public class SpriteMaker : MonoBehaviour
{
    public Sprite card;

    void Start()
    {
        Add("Left", new Vector3(-1.5f, 0f, 5f), new Color(1f, 0.5f, 1f, 1f));
        Add("Right", new Vector3(1.5f, 0f, 5f), new Color(0f, 1f, 1f, 1f));
    }

    void Add(string name, Vector3 position, Color tint)
    {
        GameObject go = new GameObject(name);
        go.transform.position = position;
        SpriteRenderer renderer = go.AddComponent<SpriteRenderer>();
        renderer.sprite = card;
        renderer.color = tint;
        Debug.Log("SpriteMaker: " + name + " draws " + (renderer.sprite == null ? "nothing" : renderer.sprite.name));
    }
}
