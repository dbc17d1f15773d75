// What a text entry field shows: the window of its text that fits and follows
// the caret, the caret and selection quads drawn by a sibling object, the
// caret's blinking, and selection by pressing and dragging over the label.
using System.Collections;
using System.Collections.Generic;
using NorvaEngine.EventSystems;

namespace NorvaEngine.UI
{
    public partial class TextEntryField
    {
        const string kCaretSuffix = " Caret";

        protected void RefreshLabel()
        {
            if (m_TextGraphic == null || m_TextGraphic.font == null)
                return;
            string composition = Input.compositionString;
            string full = composition.Length > 0 ? text.Substring(0, Mathf.Min(m_CaretPosition, text.Length)) + composition +
                                                       text.Substring(Mathf.Min(m_CaretPosition, text.Length))
                                                 : text;
            string shown = m_EntryKind == EntryKind.Password ? new string(m_MaskChar, full.Length) : full;
            if (m_Placeholder != null)
                m_Placeholder.enabled = string.IsNullOrEmpty(full);
            if (!m_Editing)
            {
                m_VisibleStart = 0;
                m_VisibleEnd = m_Text.Length;
            }
            if (!string.IsNullOrEmpty(full))
            {
                Vector2 extents = m_TextGraphic.ownRect.rect.size;
                TextGenerationSettings settings = m_TextGraphic.BuildGenerationSettings(extents);
                settings.generateOutOfBounds = true;
                if (m_InputTextGenerator == null)
                    m_InputTextGenerator = new TextGenerator();
                m_InputTextGenerator.Populate(shown, settings);
                FitVisibleRange(m_InputTextGenerator, selectIndex, ref m_VisibleStart, ref m_VisibleEnd);
                int end = Mathf.Min(m_VisibleEnd, shown.Length);
                int start = Mathf.Min(m_VisibleStart, end);
                shown = shown.Substring(start, end - start);
                ShowCaret();
            }
            m_TextGraphic.text = shown;
            MarkCaretDirty();
        }

        void FitVisibleRange(TextGenerator gen, int caret, ref int start, ref int end)
        {
            Vector2 size = gen.rectExtents.size;
            IList<UILineInfo> lines = gen.lines;
            if (isMultiLine)
            {
                int caretLine = LineOfCharacter(caret, gen);
                int room = (int)size.y;
                if (caret >= end)
                {
                    end = LineEnd(gen, caretLine);
                    for (int i = caretLine; i >= 0 && i < lines.Count; i--)
                    {
                        room -= lines[i].height;
                        if (room < 0)
                            break;
                        start = LineStart(gen, i);
                    }
                    return;
                }
                if (caret < start)
                    start = LineStart(gen, caretLine);
                int first = LineOfCharacter(start, gen), last = first;
                end = LineEnd(gen, last);
                room -= lines[last].height;
                while (true)
                {
                    if (last < lines.Count - 1)
                    {
                        last++;
                        if (room < lines[last].height)
                            break;
                        end = LineEnd(gen, last);
                        room -= lines[last].height;
                    }
                    else if (first > 0)
                    {
                        first--;
                        if (room < lines[first].height)
                            break;
                        start = LineStart(gen, first);
                        room -= lines[first].height;
                    }
                    else
                    {
                        break;
                    }
                }
                return;
            }
            IList<UICharInfo> characters = gen.characters;
            int visible = gen.characterCountVisible;
            float width = size.x;
            if (caret >= end)
            {
                end = Mathf.Min(caret, visible);
                start = 0;
                for (int k = end; k > 0; k--)
                {
                    width -= characters[k - 1].charWidth;
                    if (width < 0f)
                    {
                        start = k;
                        break;
                    }
                }
                return;
            }
            if (caret < start)
                start = caret;
            end = visible;
            for (int j = start; j < visible; j++)
            {
                width -= characters[j].charWidth;
                if (width < 0f)
                {
                    end = j;
                    break;
                }
            }
        }

        int LineOfCharacter(int index, TextGenerator gen)
        {
            if (!isMultiLine)
                return 0;
            IList<UILineInfo> lines = gen.lines;
            for (int i = 0; i < lines.Count - 1; i++)
                if (lines[i + 1].startCharIdx > index)
                    return i;
            return Mathf.Max(0, lines.Count - 1);
        }

        static int LineStart(TextGenerator gen, int line)
        {
            IList<UILineInfo> lines = gen.lines;
            return lines[Mathf.Clamp(line, 0, lines.Count - 1)].startCharIdx;
        }

        static int LineEnd(TextGenerator gen, int line)
        {
            line = Mathf.Max(line, 0);
            IList<UILineInfo> lines = gen.lines;
            return line + 1 < lines.Count ? lines[line + 1].startCharIdx : gen.characterCountVisible;
        }

        static float HeightOfLinesAbove(int line, TextGenerator gen)
        {
            IList<UILineInfo> lines = gen.lines;
            float height = 0f;
            for (int i = 0; i < line && i < lines.Count; i++)
                height += lines[i].height;
            return height;
        }

        bool SelectionVisible()
        {
            return m_VisibleStart <= caretIndex && caretIndex <= m_VisibleEnd && m_VisibleStart <= selectIndex &&
                   selectIndex <= m_VisibleEnd;
        }

        protected void MarkCaretDirty() { CanvasRebuildRegistry.QueueGraphicRebuild(this); }

        public virtual void RebuildPhase(CanvasUpdatePhase phase)
        {
            if (phase == CanvasUpdatePhase.RenderLate)
                RebuildCaretMesh();
        }

        void RebuildCaretMesh()
        {
            if (!hidesKeyboardInput)
                return;
            if (m_CaretRenderer == null && m_TextGraphic != null)
            {
                GameObject caret = new GameObject(gameObject.name + kCaretSuffix);
                caret.hideFlags = HideFlags.DontSave;
                caret.transform.SetParent(m_TextGraphic.transform.parent);
                caret.transform.SetAsFirstSibling();
                caret.layer = gameObject.layer;
                m_CaretRect = caret.AddComponent<RectTransform>();
                m_CaretRenderer = caret.AddComponent<CanvasRenderer>();
                m_CaretRenderer.SetMaterial(Graphic.canvasDefaultMaterial, null);
                caret.AddComponent<LayoutOverrides>().excludeFromLayout = true;
                SyncCaretRect();
            }
            if (m_CaretRenderer == null)
                return;
            FillCaretVertices(m_VertexList);
            if (m_VertexList.Count == 0)
                m_CaretRenderer.SetVertices(null, 0);
            else
                m_CaretRenderer.SetVertices(m_VertexList.ToArray(), m_VertexList.Count);
            m_VertexList.Clear();
        }

        void SyncCaretRect()
        {
            if (m_TextGraphic == null || m_CaretRect == null)
                return;
            RectTransform from = m_TextGraphic.ownRect;
            if (m_CaretRect.localPosition != from.localPosition || m_CaretRect.localRotation != from.localRotation ||
                m_CaretRect.localScale != from.localScale || m_CaretRect.anchorMin != from.anchorMin ||
                m_CaretRect.anchorMax != from.anchorMax || m_CaretRect.anchoredPosition != from.anchoredPosition ||
                m_CaretRect.sizeDelta != from.sizeDelta || m_CaretRect.pivot != from.pivot)
            {
                m_CaretRect.localPosition = from.localPosition;
                m_CaretRect.localRotation = from.localRotation;
                m_CaretRect.localScale = from.localScale;
                m_CaretRect.anchorMin = from.anchorMin;
                m_CaretRect.anchorMax = from.anchorMax;
                m_CaretRect.anchoredPosition = from.anchoredPosition;
                m_CaretRect.sizeDelta = from.sizeDelta;
                m_CaretRect.pivot = from.pivot;
            }
        }

        void FillCaretVertices(List<UIVertex> list)
        {
            if (!m_Editing || m_TextGraphic == null)
                return;
            Rect r = m_TextGraphic.ownRect.rect;
            Vector2 pivot = Text.AnchorPivot(m_TextGraphic.alignment);
            Vector2 p = new Vector2(Mathf.Lerp(r.xMin, r.xMax, pivot.x), Mathf.Lerp(r.yMin, r.yMax, pivot.y));
            Vector2 snapped = m_TextGraphic.PixelSnapPoint(p);
            Vector2 offset = snapped - p + Vector2.Scale(r.size, pivot);
            offset.x = offset.x - Mathf.Floor(0.5f + offset.x);
            offset.y = offset.y - Mathf.Floor(0.5f + offset.y);
            if (hasTextSelection)
                BuildSelectionQuads(list, offset, r);
            else
                BuildCaretQuad(list, offset, r);
        }

        void CreateCaretVertices()
        {
            m_CaretVertices = new UIVertex[4];
            for (int i = 0; i < 4; i++)
            {
                m_CaretVertices[i] = UIVertex.simpleVert;
                m_CaretVertices[i].color = m_TextGraphic.color;
                m_CaretVertices[i].uv0 = Vector2.zero;
            }
        }

        void BuildCaretQuad(List<UIVertex> list, Vector2 offset, Rect r)
        {
            if (!m_CaretVisible)
                return;
            if (m_CaretVertices == null)
                CreateCaretVertices();
            float height = m_TextGraphic.fontSize;
            int i = Mathf.Max(0, caretIndex - m_VisibleStart);
            TextGenerator gen = m_TextGraphic.textGenerator;
            if (gen == null)
                return;
            float ppu = m_TextGraphic.pixelsPerUnit;
            if (m_TextGraphic.bestFit)
                height = gen.fontSizeUsedForBestFit / ppu;
            float x = 0f;
            IList<UICharInfo> characters = gen.characters;
            if ((i < gen.characterCountVisible + 1 || i == 0) && i < characters.Count)
                x = characters[i].cursorPos.x;
            x = Mathf.Min(x / ppu, r.xMax);
            float y = r.yMax - HeightOfLinesAbove(LineOfCharacter(i, gen), gen) / ppu;
            m_CaretVertices[0].position = new Vector3(x, y - height, 0f);
            m_CaretVertices[1].position = new Vector3(x + 1f, y - height, 0f);
            m_CaretVertices[2].position = new Vector3(x + 1f, y, 0f);
            m_CaretVertices[3].position = new Vector3(x, y, 0f);
            for (int v = 0; v < 4; v++)
            {
                UIVertex vertex = m_CaretVertices[v];
                if (offset != Vector2.zero)
                    vertex.position += new Vector3(offset.x, offset.y, 0f);
                list.Add(vertex);
            }
            Input.compositionCursorPos = new Vector2(x, Screen.height - y);
        }

        void BuildSelectionQuads(List<UIVertex> list, Vector2 offset, Rect r)
        {
            int a = Mathf.Max(0, caretIndex - m_VisibleStart), b = Mathf.Max(0, selectIndex - m_VisibleStart);
            if (a > b)
            {
                int swap = a;
                a = b;
                b = swap;
            }
            b -= 1;
            TextGenerator gen = m_TextGraphic.textGenerator;
            if (gen == null)
                return;
            float ppu = m_TextGraphic.pixelsPerUnit;
            int line = LineOfCharacter(a, gen);
            float height = m_TextGraphic.fontSize;
            if (m_TextGraphic.bestFit)
                height = gen.fontSizeUsedForBestFit / ppu;
            if (m_InputTextGenerator != null && m_InputTextGenerator.lineCount > 0)
                height = m_InputTextGenerator.lines[0].height;
            if (m_TextGraphic.bestFit && m_InputTextGenerator != null)
                height = m_InputTextGenerator.fontSizeUsedForBestFit;
            int lineEnd = LineEnd(gen, line);
            UIVertex vertex = UIVertex.simpleVert;
            vertex.uv0 = Vector2.zero;
            vertex.color = m_SelectionColor;
            IList<UICharInfo> characters = gen.characters;
            int visible = gen.characterCountVisible;
            for (int c = a; c <= b && c < visible && c < characters.Count; c++)
            {
                if (c + 1 != lineEnd && c != b)
                    continue;
                Vector2 start = new Vector2(characters[a].cursorPos.x / ppu, r.yMax - HeightOfLinesAbove(line, gen) / ppu);
                Vector2 end = new Vector2((characters[c].cursorPos.x + characters[c].charWidth) / ppu, start.y - height / ppu);
                if (end.x > r.xMax || end.x < r.xMin)
                    end.x = r.xMax;
                AddCorner(list, vertex, start.x, end.y, offset);
                AddCorner(list, vertex, end.x, end.y, offset);
                AddCorner(list, vertex, end.x, start.y, offset);
                AddCorner(list, vertex, start.x, start.y, offset);
                a = c + 1;
                line++;
                lineEnd = LineEnd(gen, line);
            }
        }

        static void AddCorner(List<UIVertex> list, UIVertex vertex, float x, float y, Vector2 offset)
        {
            vertex.position = new Vector3(x + offset.x, y + offset.y, 0f);
            list.Add(vertex);
        }

        void ShowCaret()
        {
            if (!m_Editing)
                return;
            m_CaretVisible = true;
            m_BlinkStartTime = Time.unscaledTime;
            StartBlinking();
        }

        void StartBlinking()
        {
            if (!m_Editing)
                return;
            if (m_CaretBlinkRate > 0f)
            {
                if (m_BlinkRoutine == null)
                    m_BlinkRoutine = StartCoroutine(BlinkRoutine());
            }
            else
            {
                m_CaretVisible = true;
            }
        }

        IEnumerator BlinkRoutine()
        {
            m_CaretVisible = true;
            yield return null;
            while (m_Editing && m_CaretBlinkRate > 0f)
            {
                if (m_BlinkStartTime + 1f / m_CaretBlinkRate < Time.unscaledTime)
                {
                    m_CaretVisible = !m_CaretVisible;
                    m_BlinkStartTime = Time.unscaledTime;
                    RebuildCaretMesh();
                }
                yield return null;
            }
            m_BlinkRoutine = null;
        }

        bool CanDrag(PointerEventData eventData)
        {
            return IsActive() && AcceptsInput() && eventData.button == PointerButton.Left && m_TextGraphic != null &&
                   s_Keyboard == null;
        }

        Vector2 ScreenToTextLocal(Vector2 screen)
        {
            Canvas canvas = m_TextGraphic.canvas;
            if (canvas == null)
                return screen;
            Transform at = m_TextGraphic.transform;
            if (canvas.renderMode == RenderMode.ScreenSpaceOverlay)
                return at.InverseTransformPoint(screen);
            if (canvas.worldCamera == null)
                return Vector2.zero;
            Ray ray = canvas.worldCamera.ScreenPointToRay(screen);
            float distance;
            new Plane(at.forward, at.position).Raycast(ray, out distance);
            return at.InverseTransformPoint(ray.GetPoint(distance));
        }

        int LineAtPoint(Vector2 p, TextGenerator gen)
        {
            if (!isMultiLine)
                return 0;
            float top = m_TextGraphic.ownRect.rect.yMax;
            if (p.y > top)
                return -1;
            IList<UILineInfo> lines = gen.lines;
            float ppu = m_TextGraphic.pixelsPerUnit;
            for (int i = 0; i < lines.Count; i++)
            {
                float h = lines[i].height / ppu;
                if (top - h < p.y && p.y <= top)
                    return i;
                top -= h;
            }
            return lines.Count;
        }

        int CharacterIndexAtPoint(Vector2 p)
        {
            TextGenerator gen = m_TextGraphic.textGenerator;
            if (gen == null || gen.lineCount == 0)
                return 0;
            int line = LineAtPoint(p, gen);
            if (line < 0)
                return 0;
            if (line >= gen.lineCount)
                return gen.characterCountVisible;
            IList<UICharInfo> characters = gen.characters;
            float ppu = m_TextGraphic.pixelsPerUnit;
            int end = LineEnd(gen, line);
            for (int i = gen.lines[line].startCharIdx; i < end && i < gen.characterCountVisible; i++)
            {
                float x = characters[i].cursorPos.x / ppu, width = characters[i].charWidth / ppu;
                if (p.x - x < x + width - p.x)
                    return i;
            }
            return end;
        }

        public override void OnPointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            EventSystem.current.SetSelection(gameObject, eventData);
            bool wasFocused = m_Editing;
            base.OnPointerDown(eventData);
            if (TouchScreenKeyboard.isSupported && (s_Keyboard == null || !s_Keyboard.active))
            {
                OnSelect(eventData);
                return;
            }
            if (wasFocused)
            {
                int index = CharacterIndexAtPoint(ScreenToTextLocal(eventData.position)) + m_VisibleStart;
                caretIndex = index;
                selectIndex = index;
            }
            RefreshLabel();
            eventData.Use();
        }

        public virtual void OnBeginDrag(PointerEventData eventData)
        {
            if (CanDrag(eventData))
                m_Dragging = true;
        }

        public virtual void OnEndDrag(PointerEventData eventData)
        {
            if (CanDrag(eventData))
                m_Dragging = false;
        }

        public virtual void OnDrag(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            RectTransform rect = m_TextGraphic.ownRect;
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, eventData.position, eventData.pressCamera, out local);
            selectIndex = CharacterIndexAtPoint(local) + m_VisibleStart;
            MarkCaretDirty();
            m_DragOutside = !RectTransformUtility.RectangleContainsScreenPoint(rect, eventData.position, eventData.pressCamera);
            if (m_DragOutside && m_DragRoutine == null)
                m_DragRoutine = StartCoroutine(DragScrollRoutine(eventData));
            eventData.Use();
        }

        IEnumerator DragScrollRoutine(PointerEventData eventData)
        {
            while (m_Dragging && m_DragOutside)
            {
                RectTransform rect = m_TextGraphic.ownRect;
                Vector2 local;
                RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, eventData.position, eventData.pressCamera, out local);
                Rect r = rect.rect;
                if (isMultiLine)
                {
                    if (local.y > r.yMax)
                        MoveUp(true, true);
                    else if (local.y < r.yMin)
                        MoveDown(true, true);
                }
                else
                {
                    if (local.x < r.xMin)
                        MoveLeft(true, false);
                    else if (local.x > r.xMax)
                        MoveRight(true, false);
                }
                RefreshLabel();
                yield return new WaitForSeconds(isMultiLine ? 0.1f : 0.05f);
            }
            m_DragRoutine = null;
        }
    }
}
