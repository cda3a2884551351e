---@meta
-- The Lua API of the Vornix client, for the Lua language server.
-- Generated from the bindings by `vornix --write-lua-api` (scripts/lua-api); do not edit.

Engine = {}

Game = {}

---@enum Engine.CameraClearFlags
Engine.CameraClearFlags = {
    Skybox = 1,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
}

---@enum Engine.DeviceOrientation
Engine.DeviceOrientation = {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
}

---@enum Engine.FontStyle
Engine.FontStyle = {
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
}

---@enum Engine.ForceMode
Engine.ForceMode = {
    Force = 0,
    Impulse = 1,
    VelocityChange = 2,
    Acceleration = 3,
}

---@enum Engine.HorizontalWrapMode
Engine.HorizontalWrapMode = {
    Wrap = 0,
    Overflow = 1,
}

---@enum Engine.KeyCode
Engine.KeyCode = {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    A = 97,
    D = 100,
    S = 115,
    W = 119,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
    F11 = 292,
    F12 = 293,
}

---@enum Engine.LightShadows
Engine.LightShadows = {
    None = 0,
    Hard = 1,
    Soft = 2,
}

---@enum Engine.LightType
Engine.LightType = {
    Directional = 0,
    Point = 1,
    Spot = 2,
}

---@enum Engine.ParticleSystemShapeType
Engine.ParticleSystemShapeType = {
    Sphere = 0,
    Cone = 4,
    Box = 5,
    Circle = 10,
    Edge = 12,
}

---@enum Engine.ParticleSystemSimulationSpace
Engine.ParticleSystemSimulationSpace = {
    Local = 0,
    World = 1,
}

---@enum Engine.ParticleSystemStopBehavior
Engine.ParticleSystemStopBehavior = {
    StopEmittingAndClear = 0,
    StopEmitting = 1,
}

---@enum Engine.PointerFamily
Engine.PointerFamily = {
    None = 0,
    Mouse = 1,
    Touch = 2,
}

---@enum Engine.RenderMode
Engine.RenderMode = {
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
}

---@enum Engine.RuntimePlatform
Engine.RuntimePlatform = {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 3,
    IPhonePlayer = 4,
    Android = 5,
    LinuxPlayer = 6,
    LinuxEditor = 7,
    WebGLPlayer = 8,
}

---@enum Engine.ShadowCastingMode
Engine.ShadowCastingMode = {
    Off = 0,
    On = 1,
    TwoSided = 2,
    ShadowsOnly = 3,
}

---@enum Engine.Space
Engine.Space = {
    World = 0,
    Self = 1,
}

---@enum Engine.SystemLanguage
Engine.SystemLanguage = {
    Unknown = 0,
    English = 1,
    Chinese = 2,
    ChineseSimplified = 3,
    ChineseTraditional = 4,
    Arabic = 5,
    Japanese = 6,
    Korean = 7,
    French = 8,
    German = 9,
    Spanish = 10,
    Russian = 11,
    Portuguese = 12,
}

---@enum Engine.TextAnchor
Engine.TextAnchor = {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
}

---@enum Engine.TouchPhase
Engine.TouchPhase = {
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
}

---@enum Engine.VerticalWrapMode
Engine.VerticalWrapMode = {
    Truncate = 0,
    Overflow = 1,
}

---@enum Engine.WrapMode
Engine.WrapMode = {
    Default = 0,
    Once = 1,
    Clamp = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
}

---@enum Game.ChangeChannels
Game.ChangeChannels = {
    RGBA = 0,
    RGB = 1,
    Alpha = 2,
}

---@enum Game.ChangeReference
Game.ChangeReference = {
    Color = 0,
    Texture = 1,
    Initial = 2,
}

---@enum Game.ChannelType
Game.ChannelType = {
    Test = 0,
    Quillo = 1,
    BetaTest = 2,
}

---@enum Game.GradientType
Game.GradientType = {
    OneColor = 0,
    TwoColor = 1,
    ThreeColor = 2,
}

---@enum Game.LOG_TYPE
Game.LOG_TYPE = {
    LOG = 0,
    LOG_ERR = 1,
}

---@enum Game.NamePartType
Game.NamePartType = {
    None = 0,
    Single = 1,
    Double = 2,
    Symbol = 3,
}

---@enum Game.NetWorkState
Game.NetWorkState = {
    CLOSED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
    DISCONNECTED = 3,
    TIMEOUT = 4,
    ERROR = 5,
}

---@class Engine.Animation : Engine.Behaviour
---@field clip Engine.AnimationClip
---@field isPlaying boolean # Read-only.
---@field playAutomatically boolean
---@field wrapMode integer
Engine.Animation = {}

---@param p1 Engine.AnimationClip
---@param p2 string
function Engine.Animation:AddClip(p1, p2) end

---@param p1 string
---@param p2? number
function Engine.Animation:CrossFade(p1, p2) end

---@return integer
function Engine.Animation:GetClipCount() end

---@param p1 string
---@return Engine.AnimationState
function Engine.Animation:GetState(p1) end

---@param p1 string
---@return boolean
function Engine.Animation:IsPlaying(p1) end

---@param p1? string
---@return boolean
function Engine.Animation:Play(p1) end

---@param p1 string
function Engine.Animation:RemoveClip(p1) end

---@param p1? string
function Engine.Animation:Rewind(p1) end

function Engine.Animation:Sample() end

---@param p1? string
function Engine.Animation:Stop(p1) end

---@class Engine.AnimationClip : Engine.Object
---@overload fun(p1?: string): Engine.AnimationClip
---@field events Engine.AnimationEvent[]
---@field frameRate number
---@field isLooping boolean # Read-only.
---@field legacy boolean
---@field length number
---@field wrapMode integer
Engine.AnimationClip = {}

---@param p1 Engine.AnimationEvent
---@overload fun(self: Engine.AnimationClip, p1: number, p2: string, p3?: string)
function Engine.AnimationClip:AddEvent(p1) end

function Engine.AnimationClip:ClearCurves() end

---@param p1 string
---@param p2 string?
---@param p3 string
---@param p4 Engine.AnimationCurve
function Engine.AnimationClip:SetCurve(p1, p2, p3, p4) end

---@class Engine.AnimationCurve
---@overload fun(p1?: Engine.Keyframe[]): Engine.AnimationCurve
---@field keys Engine.Keyframe[]
---@field length integer # Read-only.
---@field postWrapMode integer
---@field preWrapMode integer
Engine.AnimationCurve = {}

---@param p1 number
---@param p2 number
---@return integer
---@overload fun(self: Engine.AnimationCurve, p1: Engine.Keyframe): integer
function Engine.AnimationCurve:AddKey(p1, p2) end

---@param p1 number
---@param p2 number
---@param p3 number
---@return Engine.AnimationCurve
function Engine.AnimationCurve.Constant(p1, p2, p3) end

---@param p1 number
---@param p2 number
---@param p3 number
---@param p4 number
---@return Engine.AnimationCurve
function Engine.AnimationCurve.EaseInOut(p1, p2, p3, p4) end

---@param p1 number
---@return number
function Engine.AnimationCurve:Evaluate(p1) end

---@param p1 number
---@param p2 number
---@param p3 number
---@param p4 number
---@return Engine.AnimationCurve
function Engine.AnimationCurve.Linear(p1, p2, p3, p4) end

---@param p1 integer
---@param p2 Engine.Keyframe
---@return integer
function Engine.AnimationCurve:MoveKey(p1, p2) end

---@param p1 integer
function Engine.AnimationCurve:RemoveKey(p1) end

---@class Engine.AnimationEvent
---@overload fun(): Engine.AnimationEvent
---@field floatParameter number
---@field functionName string
---@field intParameter integer
---@field stringParameter string
---@field time number
Engine.AnimationEvent = {}

---@class Engine.AnimationEventListener : Engine.Behaviour
Engine.AnimationEventListener = {}

---@param p1 string
function Engine.AnimationEventListener:Off(p1) end

---@param p1 string
---@param p2 fun(Engine.AnimationEvent)
function Engine.AnimationEventListener:On(p1, p2) end

---@class Engine.AnimationState : Engine.Object
---@field clip Engine.AnimationClip # Read-only.
---@field enabled boolean
---@field length number # Read-only.
---@field normalizedTime number
---@field speed number
---@field time number
---@field weight number
---@field wrapMode integer
Engine.AnimationState = {}

---@class Engine.Animator : Engine.Behaviour
---@field layerCount integer # Read-only.
---@field runtimeAnimatorController Engine.RuntimeAnimatorController
---@field speed number
Engine.Animator = {}

---@param p1 string
---@param p2 number
---@param p3? integer
---@param p4? number
function Engine.Animator:CrossFade(p1, p2, p3, p4) end

---@param p1 string
---@param p2 number
---@param p3? integer
---@param p4? number
function Engine.Animator:CrossFadeInFixedTime(p1, p2, p3, p4) end

---@param p1 string
---@return boolean
function Engine.Animator:GetBool(p1) end

---@param p1 integer
---@return Engine.AnimatorStateInfo
function Engine.Animator:GetCurrentAnimatorStateInfo(p1) end

---@param p1 string
---@return number
function Engine.Animator:GetFloat(p1) end

---@param p1 string
---@return integer
function Engine.Animator:GetInteger(p1) end

---@param p1 integer
---@return string
function Engine.Animator:GetLayerName(p1) end

---@param p1 integer
---@return number
function Engine.Animator:GetLayerWeight(p1) end

---@param p1 integer
---@return Engine.AnimatorStateInfo
function Engine.Animator:GetNextAnimatorStateInfo(p1) end

---@param p1 integer
---@param p2 integer
---@return boolean
function Engine.Animator:HasState(p1, p2) end

---@param p1 integer
---@return boolean
function Engine.Animator:IsInTransition(p1) end

---@param p1 string
---@param p2? integer
---@param p3? number
---@overload fun(self: Engine.Animator, p1: integer, p2?: integer, p3?: number)
function Engine.Animator:Play(p1, p2, p3) end

function Engine.Animator:Rebind() end

---@param p1 string
function Engine.Animator:ResetTrigger(p1) end

---@param p1 string
---@param p2 boolean
function Engine.Animator:SetBool(p1, p2) end

---@param p1 string
---@param p2 number
function Engine.Animator:SetFloat(p1, p2) end

---@param p1 string
---@param p2 integer
function Engine.Animator:SetInteger(p1, p2) end

---@param p1 integer
---@param p2 number
function Engine.Animator:SetLayerWeight(p1, p2) end

---@param p1 string
function Engine.Animator:SetTrigger(p1) end

---@param p1 string
---@return integer
function Engine.Animator.StringToHash(p1) end

---@param p1 number
function Engine.Animator:Update(p1) end

---@class Engine.AnimatorStateInfo
---@field fullPathHash integer # Read-only.
---@field length number # Read-only.
---@field loop boolean # Read-only.
---@field nameHash integer # Read-only.
---@field normalizedTime number # Read-only.
---@field shortNameHash integer # Read-only.
---@field speed number # Read-only.
Engine.AnimatorStateInfo = {}

---@param p1 string
---@return boolean
function Engine.AnimatorStateInfo:IsName(p1) end

---@class Engine.Application
---@field isEditor boolean # Read-only.
---@field isHeadless boolean # Read-only.
---@field isMobilePlatform boolean # Read-only.
---@field persistentDataPath string # Read-only.
---@field platform integer # Read-only.
---@field runInBackground boolean
---@field streamingAssetsPath string # Read-only.
---@field systemLanguage integer # Read-only.
---@field targetFrameRate integer
---@field version string # Read-only.
Engine.Application = {}

---@param p1? integer
function Engine.Application.Quit(p1) end

---@class Engine.AssetBundle : Engine.Object
---@field bundleName string # Read-only.
Engine.AssetBundle = {}

---@param p1 string
---@return boolean
function Engine.AssetBundle:Contains(p1) end

---@return string[]
function Engine.AssetBundle:GetAllAssetNames() end

---@param p1 string
---@return Engine.Object
function Engine.AssetBundle:LoadAsset(p1) end

---@class Engine.AudioClip : Engine.Object
---@field channels integer # Read-only.
---@field frequency integer # Read-only.
---@field length number # Read-only.
---@field samples integer # Read-only.
Engine.AudioClip = {}

---@class Engine.AudioListener : Engine.Behaviour
---@field volume number
Engine.AudioListener = {}

---@class Engine.AudioSource : Engine.Behaviour
---@field clip Engine.AudioClip
---@field isPlaying boolean # Read-only.
---@field loop boolean
---@field time number
---@field volume number
Engine.AudioSource = {}

function Engine.AudioSource:Pause() end

function Engine.AudioSource:Play() end

function Engine.AudioSource:Stop() end

function Engine.AudioSource:UnPause() end

---@class Engine.BaseEventData
---@field selectedObject Engine.GameObject
---@field used boolean # Read-only.
Engine.BaseEventData = {}

function Engine.BaseEventData:Use() end

---@class Engine.BaseInputModule : Engine.UIBehaviour
Engine.BaseInputModule = {}

---@class Engine.BaseRaycaster : Engine.UIBehaviour
Engine.BaseRaycaster = {}

---@class Engine.Behaviour : Engine.Component
---@field enabled boolean
---@field isActiveAndEnabled boolean # Read-only.
Engine.Behaviour = {}

---@class Engine.BoxCollider : Engine.Collider
---@field center Engine.Vector3
---@field size Engine.Vector3
Engine.BoxCollider = {}

---@class Engine.BoxCollider2D : Engine.Collider2D
---@field size Engine.Vector2
Engine.BoxCollider2D = {}

---@class Engine.Button : Engine.Selectable
---@field onClick Engine.ButtonClickedEvent # Read-only.
Engine.Button = {}

function Engine.Button:Press() end

---@class Engine.ButtonClickedEvent
Engine.ButtonClickedEvent = {}

---@param p1 fun()
---@return integer
function Engine.ButtonClickedEvent:AddListener(p1) end

---@return integer
function Engine.ButtonClickedEvent:GetListenerCount() end

function Engine.ButtonClickedEvent:RemoveAllListeners() end

---@param p1 integer
---@return boolean
function Engine.ButtonClickedEvent:RemoveListener(p1) end

---@class Engine.Camera : Engine.Behaviour
---@field allCamerasCount integer # Read-only.
---@field aspect number
---@field backgroundColor Engine.Color
---@field clearFlags integer
---@field cullingMask integer
---@field depth number
---@field farClipPlane number
---@field fieldOfView number
---@field main Engine.Camera # Read-only.
---@field nearClipPlane number
---@field orthographic boolean
---@field orthographicSize number
---@field pixelHeight integer # Read-only.
---@field pixelRect Engine.Rect # Read-only.
---@field pixelWidth integer # Read-only.
---@field rect Engine.Rect
Engine.Camera = {}

function Engine.Camera:ResetAspect() end

---@param p1 Engine.Vector3
---@return Engine.Ray
function Engine.Camera:ScreenPointToRay(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Camera:ScreenToViewportPoint(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Camera:ScreenToWorldPoint(p1) end

---@param p1 Engine.Vector3
---@return Engine.Ray
function Engine.Camera:ViewportPointToRay(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Camera:ViewportToScreenPoint(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Camera:ViewportToWorldPoint(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Camera:WorldToScreenPoint(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Camera:WorldToViewportPoint(p1) end

---@class Engine.Canvas : Engine.UIBehaviour
---@field isRootCanvas boolean # Read-only.
---@field overrideSorting boolean
---@field pixelRect Engine.Rect # Read-only.
---@field planeDistance number
---@field renderMode integer
---@field rootCanvas Engine.Canvas # Read-only.
---@field scaleFactor number
---@field sortingOrder integer
---@field worldCamera Engine.Camera
Engine.Canvas = {}

function Engine.Canvas.ForceUpdateCanvases() end

---@class Engine.CanvasGroup : Engine.UIBehaviour
---@field alpha number
---@field blocksRaycasts boolean
---@field ignoreParentGroups boolean
---@field interactable boolean
Engine.CanvasGroup = {}

---@class Engine.CanvasScaler : Engine.UIBehaviour
---@field matchWidthOrHeight number
---@field referenceResolution Engine.Vector2
---@field scaleFactor number
---@field screenMatchMode integer
---@field uiScaleMode integer
Engine.CanvasScaler = {}

---@class Engine.CircleCollider2D : Engine.Collider2D
---@field radius number
Engine.CircleCollider2D = {}

---@class Engine.Collider : Engine.Behaviour
---@field attachedRigidbody Engine.Rigidbody # Read-only.
---@field isTrigger boolean
Engine.Collider = {}

---@param p1 Engine.Ray
---@param p2 number
---@return boolean
---@return Engine.RaycastHit
function Engine.Collider:Raycast(p1, p2) end

---@class Engine.Collider2D : Engine.Behaviour
---@field isTrigger boolean
---@field offset Engine.Vector2
Engine.Collider2D = {}

---@param p1 Engine.Vector2
---@return boolean
function Engine.Collider2D:OverlapPoint(p1) end

---@class Engine.Color
---@overload fun(p1?: number, p2?: number, p3?: number, p4?: number): Engine.Color
---@operator add(Engine.Color): Engine.Color
---@operator div(number): Engine.Color
---@operator mul(Engine.Color): Engine.Color
---@operator mul(number): Engine.Color
---@operator mul(Engine.Color): Engine.Color
---@operator sub(Engine.Color): Engine.Color
---@field a number
---@field b number
---@field black Engine.Color # Read-only.
---@field blue Engine.Color # Read-only.
---@field clear Engine.Color # Read-only.
---@field cyan Engine.Color # Read-only.
---@field g number
---@field gray Engine.Color # Read-only.
---@field green Engine.Color # Read-only.
---@field grey Engine.Color # Read-only.
---@field magenta Engine.Color # Read-only.
---@field r number
---@field red Engine.Color # Read-only.
---@field white Engine.Color # Read-only.
---@field yellow Engine.Color # Read-only.
Engine.Color = {}

---@param p1 Engine.Color
---@param p2 Engine.Color
---@param p3 number
---@return Engine.Color
function Engine.Color.Lerp(p1, p2, p3) end

---@param p1 Engine.Color
---@param p2 Engine.Color
---@param p3 number
---@return Engine.Color
function Engine.Color.LerpUnclamped(p1, p2, p3) end

---@class Engine.Component : Engine.Object
---@field gameObject Engine.GameObject # Read-only.
---@field tag string # Read-only.
---@field transform Engine.Transform # Read-only.
Engine.Component = {}

---@param p1 string
---@return boolean
function Engine.Component:CompareTag(p1) end

---@param p1 table
---@return Engine.Component
---@overload fun(self: Engine.Component, p1: string): Engine.Component
function Engine.Component:GetComponent(p1) end

---@param p1 table
---@param p2? boolean
---@return Engine.Component
function Engine.Component:GetComponentInChildren(p1, p2) end

---@param p1 table
---@return Engine.Component
function Engine.Component:GetComponentInParent(p1) end

---@param p1 table
---@return Engine.Component[]
function Engine.Component:GetComponents(p1) end

---@param p1 table
---@param p2? boolean
---@return Engine.Component[]
function Engine.Component:GetComponentsInChildren(p1, p2) end

---@class Engine.ContentSizeFitter : Engine.UIBehaviour
---@field horizontalFit integer
---@field verticalFit integer
Engine.ContentSizeFitter = {}

function Engine.ContentSizeFitter:SetDirty() end

---@class Engine.Debug
Engine.Debug = {}

---@param ... any
---@return any
function Engine.Debug.Log(...) end

---@param ... any
---@return any
function Engine.Debug.LogError(...) end

---@param ... any
---@return any
function Engine.Debug.LogException(...) end

---@param ... any
---@return any
function Engine.Debug.LogWarning(...) end

---@class Engine.EventSystem : Engine.UIBehaviour
---@field current Engine.EventSystem # Read-only.
---@field currentSelectedGameObject Engine.GameObject # Read-only.
---@field pixelDragThreshold integer
Engine.EventSystem = {}

---@param p1? integer
---@return boolean
function Engine.EventSystem:IsPointerOverGameObject(p1) end

---@param p1 Engine.Vector2
---@return boolean
function Engine.EventSystem:IsPointerOverUI(p1) end

---@param p1 Engine.GameObject
function Engine.EventSystem:SetSelectedGameObject(p1) end

---@class Engine.EventTrigger : Engine.UIBehaviour
Engine.EventTrigger = {}

---@class Engine.GameObject : Engine.Object
---@overload fun(p1?: string): Engine.GameObject
---@field activeInHierarchy boolean # Read-only.
---@field activeSelf boolean # Read-only.
---@field gameObject Engine.GameObject # Read-only.
---@field isPersistent boolean # Read-only.
---@field layer integer
---@field tag string
---@field transform Engine.Transform # Read-only.
Engine.GameObject = {}

---@param p1 table
---@return Engine.Component
function Engine.GameObject:AddComponent(p1) end

---@param p1 string
---@return boolean
function Engine.GameObject:CompareTag(p1) end

---@param p1 string
---@return Engine.GameObject
function Engine.GameObject.Find(p1) end

---@param p1 string
---@return Engine.GameObject
function Engine.GameObject.FindGameObjectWithTag(p1) end

---@param p1 string
---@return Engine.GameObject[]
function Engine.GameObject.FindGameObjectsWithTag(p1) end

---@param p1 string
---@return Engine.GameObject
function Engine.GameObject.FindWithTag(p1) end

---@param p1 table
---@return Engine.Component
---@overload fun(self: Engine.GameObject, p1: string): Engine.Component
function Engine.GameObject:GetComponent(p1) end

---@param p1 table
---@param p2? boolean
---@return Engine.Component
function Engine.GameObject:GetComponentInChildren(p1, p2) end

---@param p1 table
---@return Engine.Component
function Engine.GameObject:GetComponentInParent(p1) end

---@param p1 table
---@return Engine.Component[]
function Engine.GameObject:GetComponents(p1) end

---@param p1 table
---@param p2? boolean
---@return Engine.Component[]
function Engine.GameObject:GetComponentsInChildren(p1, p2) end

---@param p1 boolean
function Engine.GameObject:SetActive(p1) end

---@class Engine.Graphic : Engine.UIBehaviour
---@field canvas Engine.Canvas # Read-only.
---@field color Engine.Color
---@field mainTexture Engine.Texture # Read-only.
---@field material Material
---@field raycastTarget boolean
Engine.Graphic = {}

---@param p1 number
---@param p2 number
---@param p3 boolean
function Engine.Graphic:CrossFadeAlpha(p1, p2, p3) end

---@param p1 Engine.Color
---@param p2 number
---@param p3 boolean
---@param p4 boolean
function Engine.Graphic:CrossFadeColor(p1, p2, p3, p4) end

function Engine.Graphic:SetAllDirty() end

function Engine.Graphic:SetLayoutDirty() end

function Engine.Graphic:SetVerticesDirty() end

---@class Engine.GraphicRaycaster : Engine.BaseRaycaster
---@field ignoreReversedGraphics boolean
Engine.GraphicRaycaster = {}

---@class Engine.GridLayoutGroup : Engine.UIBehaviour
---@field cellSize Engine.Vector2
---@field constraint integer
---@field constraintCount integer
---@field spacing Engine.Vector2
Engine.GridLayoutGroup = {}

function Engine.GridLayoutGroup:SetDirty() end

---@class Engine.HorizontalLayoutGroup : Engine.UIBehaviour
---@field spacing number
Engine.HorizontalLayoutGroup = {}

function Engine.HorizontalLayoutGroup:SetDirty() end

---@class Engine.Image : Engine.Graphic
---@field fillAmount number
---@field fillMethod integer
---@field fillOrigin integer
---@field preferredHeight number # Read-only.
---@field preferredWidth number # Read-only.
---@field preserveAspect boolean
---@field sprite Sprite
---@field type integer
Engine.Image = {}

---@enum Engine.Image.FillMethod
Engine.Image.FillMethod = {
    Horizontal = 0,
    Vertical = 1,
}

function Engine.Image:SetNativeSize() end

---@enum Engine.Image.Type
Engine.Image.Type = {
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
}

---@class Engine.Input
---@field anyKey boolean # Read-only.
---@field anyKeyDown boolean # Read-only.
---@field deviceOrientation integer # Read-only.
---@field mousePosition Engine.Vector3 # Read-only.
---@field mouseScrollDelta Engine.Vector2 # Read-only.
---@field pointerFamily integer
---@field touchCount integer # Read-only.
---@field touchSupported boolean # Read-only.
Engine.Input = {}

---@param p1 string
---@return number
function Engine.Input.GetAxis(p1) end

---@param p1 string
---@return number
function Engine.Input.GetAxisRaw(p1) end

---@param p1 integer
---@return boolean
function Engine.Input.GetKey(p1) end

---@param p1 integer
---@return boolean
function Engine.Input.GetKeyDown(p1) end

---@param p1 integer
---@return boolean
function Engine.Input.GetKeyUp(p1) end

---@param p1 integer
---@return boolean
function Engine.Input.GetMouseButton(p1) end

---@param p1 integer
---@return boolean
function Engine.Input.GetMouseButtonDown(p1) end

---@param p1 integer
---@return boolean
function Engine.Input.GetMouseButtonUp(p1) end

---@param p1 integer
---@return Engine.Touch
function Engine.Input.GetTouch(p1) end

---@class Engine.Keyframe
---@overload fun(p1?: number, p2?: number, p3?: number, p4?: number): Engine.Keyframe
---@field inTangent number
---@field outTangent number
---@field time number
---@field value number
Engine.Keyframe = {}

---@class Engine.LayerMask
Engine.LayerMask = {}

---@param ... any
---@return any
function Engine.LayerMask.GetMask(...) end

---@param p1 integer
---@return string
function Engine.LayerMask.LayerToName(p1) end

---@param p1 string
---@return integer
function Engine.LayerMask.NameToLayer(p1) end

---@class Engine.LayoutElement : Engine.UIBehaviour
---@field flexibleHeight number
---@field flexibleWidth number
---@field ignoreLayout boolean
---@field layoutPriority integer
---@field minHeight number
---@field minWidth number
---@field preferredHeight number
---@field preferredWidth number
Engine.LayoutElement = {}

function Engine.LayoutElement:SetDirty() end

---@class Engine.LayoutRebuilder
Engine.LayoutRebuilder = {}

---@param p1 Engine.RectTransform
function Engine.LayoutRebuilder.ForceRebuildLayoutImmediate(p1) end

---@param p1 Engine.RectTransform
function Engine.LayoutRebuilder.MarkLayoutForRebuild(p1) end

---@class Engine.LayoutUtility
Engine.LayoutUtility = {}

---@param p1 Engine.RectTransform
---@return number
function Engine.LayoutUtility.GetPreferredHeight(p1) end

---@param p1 Engine.RectTransform
---@return number
function Engine.LayoutUtility.GetPreferredWidth(p1) end

---@class Engine.Light : Engine.Behaviour
---@field color Engine.Color
---@field intensity number
---@field lightType integer
---@field main Engine.Light # Read-only.
---@field range number
---@field shadowStrength number
---@field shadows integer
---@field spotAngle number
---@field type integer
Engine.Light = {}

---@class Engine.LookAtConstraint : Engine.MonoBehaviour
---@field constraintActive boolean
---@field sourceCount integer # Read-only.
---@field weight number
Engine.LookAtConstraint = {}

---@param p1 Engine.Transform
---@param p2? number
---@return integer
function Engine.LookAtConstraint:AddSource(p1, p2) end

---@param p1 integer
---@return Engine.Transform
function Engine.LookAtConstraint:GetSourceTransform(p1) end

---@param p1 integer
---@return number
function Engine.LookAtConstraint:GetSourceWeight(p1) end

---@param p1 integer
function Engine.LookAtConstraint:RemoveSource(p1) end

---@class Engine.Mask : Engine.UIBehaviour
---@field showMaskGraphic boolean
Engine.Mask = {}

---@class Engine.MeshCollider : Engine.Collider
---@field convex boolean
---@field sharedMesh Mesh
---@field triangleCount integer # Read-only.
Engine.MeshCollider = {}

---@class Engine.MinMaxCurve
---@overload fun(p1: number, p2?: number): Engine.MinMaxCurve
---@field constant number
---@field constantMax number
---@field constantMin number
Engine.MinMaxCurve = {}

---@class Engine.MinMaxGradient
---@overload fun(p1: Engine.Color, p2?: Engine.Color): Engine.MinMaxGradient
---@field color Engine.Color
---@field colorMax Engine.Color
---@field colorMin Engine.Color
Engine.MinMaxGradient = {}

---@class Engine.MonoBehaviour : Engine.Behaviour
Engine.MonoBehaviour = {}

function Engine.MonoBehaviour:StopAllCoroutines() end

---@class Engine.Object
---@field name string
Engine.Object = {}

---@param p1 Engine.Object
---@param p2? number
function Engine.Object.Destroy(p1, p2) end

---@param p1 Engine.Object
function Engine.Object.DestroyImmediate(p1) end

---@param p1 Engine.GameObject
---@overload fun(p1: Engine.Component)
function Engine.Object.DontDestroyOnLoad(p1) end

---@param p1 table
---@param p2? boolean
---@return Engine.Component
function Engine.Object.FindObjectOfType(p1, p2) end

---@param p1 table
---@param p2? boolean
---@return Engine.Component[]
function Engine.Object.FindObjectsOfType(p1, p2) end

---@return integer
function Engine.Object:GetInstanceID() end

---@param p1 Engine.GameObject
---@param p2? Engine.Transform
---@param p3? boolean
---@return Engine.GameObject
---@overload fun(p1: Engine.Component, p2?: Engine.Transform): Engine.Component
---@overload fun(p1: Engine.Object, p2?: Engine.Transform, p3?: boolean): Engine.GameObject
function Engine.Object.Instantiate(p1, p2, p3) end

---@param ... any
---@return any
function Engine.Object:IsNull(...) end

---@param p1 Engine.Object
---@return boolean
function Engine.Object.IsNull(p1) end

---@class Engine.Outline : Engine.Shadow
Engine.Outline = {}

---@class Engine.Particle
---@field color Engine.Color # Read-only.
---@field position Engine.Vector3 # Read-only.
---@field remainingLifetime number # Read-only.
---@field rotation number # Read-only.
---@field size number # Read-only.
---@field startLifetime number # Read-only.
---@field velocity Engine.Vector3 # Read-only.
Engine.Particle = {}

---@class Engine.ParticleEmissionModule
---@field bursts Engine.ParticleSystemBurst[]
---@field enabled boolean
---@field rateOverTime Engine.MinMaxCurve
Engine.ParticleEmissionModule = {}

---@class Engine.ParticleMainModule
---@field duration number
---@field gravityModifier number
---@field loop boolean
---@field maxParticles integer
---@field playOnAwake boolean
---@field simulationSpace integer
---@field simulationSpeed number
---@field startColor Engine.MinMaxGradient
---@field startDelay number
---@field startLifetime Engine.MinMaxCurve
---@field startRotation Engine.MinMaxCurve
---@field startSize Engine.MinMaxCurve
---@field startSpeed Engine.MinMaxCurve
Engine.ParticleMainModule = {}

---@class Engine.ParticleShapeModule
---@field angle number
---@field arc number
---@field enabled boolean
---@field position Engine.Vector3
---@field radius number
---@field randomDirectionAmount number
---@field rotation Engine.Vector3
---@field scale Engine.Vector3
---@field shapeType integer
Engine.ParticleShapeModule = {}

---@class Engine.ParticleSystem : Engine.Behaviour
---@field emission Engine.ParticleEmissionModule
---@field isEmitting boolean # Read-only.
---@field isPaused boolean # Read-only.
---@field isPlaying boolean # Read-only.
---@field isStopped boolean # Read-only.
---@field kMaxParticlesLimit integer
---@field main Engine.ParticleMainModule
---@field material Material
---@field particleCount integer # Read-only.
---@field randomSeed integer
---@field shape Engine.ParticleShapeModule
---@field time number # Read-only.
---@field useAutoRandomSeed boolean
Engine.ParticleSystem = {}

---@param p1? boolean
function Engine.ParticleSystem:Clear(p1) end

---@param p1 integer
function Engine.ParticleSystem:Emit(p1) end

---@param p1 integer
---@return Engine.Vector3
function Engine.ParticleSystem:GetParticleWorldPosition(p1) end

---@return Engine.Particle[]
function Engine.ParticleSystem:GetParticles() end

---@param p1? boolean
function Engine.ParticleSystem:Pause(p1) end

---@param p1? boolean
function Engine.ParticleSystem:Play(p1) end

---@param p1 number
function Engine.ParticleSystem:Simulate(p1) end

---@param p1? boolean
---@param p2? integer
function Engine.ParticleSystem:Stop(p1, p2) end

---@class Engine.ParticleSystemBurst
---@overload fun(p1: number, p2: integer, p3?: integer, p4?: number): Engine.ParticleSystemBurst
---@field count integer
---@field cycleCount integer
---@field probability number
---@field repeatInterval number
---@field time number
Engine.ParticleSystemBurst = {}

---@class Engine.Physics
---@field AllLayers integer
---@field DefaultRaycastLayers integer
---@field IgnoreRaycastLayer integer
---@field autoSimulation boolean
---@field gravity Engine.Vector3
---@field queriesHitTriggers boolean
Engine.Physics = {}

---@param p1 Engine.Ray
---@param p2? number
---@param p3? integer
---@return boolean
---@return Engine.RaycastHit
function Engine.Physics.Raycast(p1, p2, p3) end

---@param p1 Engine.Ray
---@param p2? number
---@param p3? integer
---@return Engine.RaycastHit[]
function Engine.Physics.RaycastAll(p1, p2, p3) end

---@param p1 number
function Engine.Physics.Simulate(p1) end

function Engine.Physics.SyncTransforms() end

---@class Engine.Physics2D
---@field AllLayers integer
---@field DefaultRaycastLayers integer
---@field queriesHitTriggers boolean
---@field queriesStartInColliders boolean
Engine.Physics2D = {}

---@param p1 Engine.Ray
---@param p2? number
---@param p3? integer
---@return Engine.RaycastHit2D
function Engine.Physics2D.GetRayIntersection(p1, p2, p3) end

---@param p1 Engine.Vector2
---@param p2? integer
---@return Engine.Collider2D
function Engine.Physics2D.OverlapPoint(p1, p2) end

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@param p3? number
---@param p4? integer
---@return Engine.RaycastHit2D
function Engine.Physics2D.Raycast(p1, p2, p3, p4) end

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@param p3? number
---@param p4? integer
---@return Engine.RaycastHit2D[]
function Engine.Physics2D.RaycastAll(p1, p2, p3, p4) end

---@class Engine.PlayerPrefs
Engine.PlayerPrefs = {}

function Engine.PlayerPrefs.DeleteAll() end

---@param p1 string
function Engine.PlayerPrefs.DeleteKey(p1) end

---@param p1 string
---@param p2? number
---@return number
function Engine.PlayerPrefs.GetFloat(p1, p2) end

---@param p1 string
---@param p2? integer
---@return integer
function Engine.PlayerPrefs.GetInt(p1, p2) end

---@param p1 string
---@param p2? string
---@return string
function Engine.PlayerPrefs.GetString(p1, p2) end

---@param p1 string
---@return boolean
function Engine.PlayerPrefs.HasKey(p1) end

function Engine.PlayerPrefs.Save() end

---@param p1 string
---@param p2 number
function Engine.PlayerPrefs.SetFloat(p1, p2) end

---@param p1 string
---@param p2 integer
function Engine.PlayerPrefs.SetInt(p1, p2) end

---@param p1 string
---@param p2 string
function Engine.PlayerPrefs.SetString(p1, p2) end

---@class Engine.PointerEventData : Engine.BaseEventData
---@field button integer # Read-only.
---@field clickCount integer
---@field clickTime number
---@field delta Engine.Vector2
---@field dragging boolean
---@field eligibleForClick boolean
---@field enterEventCamera Engine.Camera # Read-only.
---@field pointerCurrentRaycastObject Engine.GameObject # Read-only.
---@field pointerDrag Engine.GameObject # Read-only.
---@field pointerEnter Engine.GameObject # Read-only.
---@field pointerId integer
---@field pointerPress Engine.GameObject # Read-only.
---@field position Engine.Vector2
---@field pressEventCamera Engine.Camera # Read-only.
---@field pressPosition Engine.Vector2
---@field rawPointerPress Engine.GameObject # Read-only.
---@field scrollDelta Engine.Vector2
---@field useDragThreshold boolean
Engine.PointerEventData = {}

---@return boolean
function Engine.PointerEventData:IsPointerMoving() end

---@return boolean
function Engine.PointerEventData:IsScrolling() end

---@class Engine.Prefab : Engine.Object
---@field path string # Read-only.
Engine.Prefab = {}

---@class Engine.Quaternion
---@overload fun(p1?: number, p2?: number, p3?: number, p4?: number): Engine.Quaternion
---@operator mul(Engine.Quaternion): Engine.Quaternion
---@operator mul(Engine.Vector3): Engine.Vector3
---@field eulerAngles Engine.Vector3
---@field identity Engine.Quaternion # Read-only.
---@field normalized Engine.Quaternion # Read-only.
---@field w number
---@field x number
---@field y number
---@field z number
Engine.Quaternion = {}

---@param p1 Engine.Quaternion
---@param p2 Engine.Quaternion
---@return number
function Engine.Quaternion.Angle(p1, p2) end

---@param p1 number
---@param p2 Engine.Vector3
---@return Engine.Quaternion
function Engine.Quaternion.AngleAxis(p1, p2) end

---@param p1 Engine.Quaternion
---@param p2 Engine.Quaternion
---@return number
function Engine.Quaternion.Dot(p1, p2) end

---@param p1 number
---@param p2 number
---@param p3 number
---@return Engine.Quaternion
---@overload fun(p1: Engine.Vector3): Engine.Quaternion
function Engine.Quaternion.Euler(p1, p2, p3) end

---@param p1 Engine.Quaternion
---@return Engine.Quaternion
function Engine.Quaternion.Inverse(p1) end

---@param p1 Engine.Quaternion
---@param p2 Engine.Quaternion
---@param p3 number
---@return Engine.Quaternion
function Engine.Quaternion.Lerp(p1, p2, p3) end

---@param p1 Engine.Vector3
---@param p2? Engine.Vector3
---@return Engine.Quaternion
function Engine.Quaternion.LookRotation(p1, p2) end

---@param p1 Engine.Quaternion
---@param p2 Engine.Quaternion
---@param p3 number
---@return Engine.Quaternion
function Engine.Quaternion.Slerp(p1, p2, p3) end

---@class Engine.Random
---@field value number # Read-only.
Engine.Random = {}

---@param p1 integer
function Engine.Random.InitState(p1) end

---@param ... any
---@return any
function Engine.Random.Range(...) end

---@class Engine.RawImage : Engine.Graphic
---@field texture Engine.Texture
---@field uvRect Engine.Rect
Engine.RawImage = {}

function Engine.RawImage:SetNativeSize() end

---@class Engine.Ray
---@overload fun(p1: Engine.Vector3, p2: Engine.Vector3): Engine.Ray
---@field direction Engine.Vector3
---@field origin Engine.Vector3
Engine.Ray = {}

---@param p1 number
---@return Engine.Vector3
function Engine.Ray:GetPoint(p1) end

---@class Engine.RaycastHit
---@field barycentricCoordinate Engine.Vector3
---@field collider Engine.Collider # Read-only.
---@field distance number
---@field normal Engine.Vector3
---@field point Engine.Vector3
---@field rigidbody Engine.Rigidbody # Read-only.
---@field textureCoord Engine.Vector2
---@field transform Engine.Transform # Read-only.
---@field triangleIndex integer
Engine.RaycastHit = {}

---@class Engine.RaycastHit2D
---@field centroid Engine.Vector2
---@field collider Engine.Collider2D # Read-only.
---@field distance number
---@field fraction number
---@field normal Engine.Vector2
---@field point Engine.Vector2
---@field transform Engine.Transform # Read-only.
Engine.RaycastHit2D = {}

---@class Engine.Rect
---@overload fun(p1?: number, p2?: number, p3?: number, p4?: number): Engine.Rect
---@field center Engine.Vector2 # Read-only.
---@field height number
---@field position Engine.Vector2 # Read-only.
---@field size Engine.Vector2 # Read-only.
---@field width number
---@field x number
---@field xMax number # Read-only.
---@field xMin number # Read-only.
---@field y number
---@field yMax number # Read-only.
---@field yMin number # Read-only.
---@field zero Engine.Rect # Read-only.
Engine.Rect = {}

---@param p1 Engine.Vector2
---@return boolean
function Engine.Rect:Contains(p1) end

---@param p1 Engine.Rect
---@return boolean
function Engine.Rect:Overlaps(p1) end

---@class Engine.RectMask2D : Engine.UIBehaviour
---@field padding Engine.Vector4
Engine.RectMask2D = {}

---@class Engine.RectTransform : Engine.Transform
---@field anchorMax Engine.Vector2
---@field anchorMin Engine.Vector2
---@field anchoredPosition Engine.Vector2
---@field anchoredPosition3D Engine.Vector3
---@field offsetMax Engine.Vector2
---@field offsetMin Engine.Vector2
---@field pivot Engine.Vector2
---@field rect Engine.Rect # Read-only.
---@field sizeDelta Engine.Vector2
Engine.RectTransform = {}

---@enum Engine.RectTransform.Axis
Engine.RectTransform.Axis = {
    Horizontal = 0,
    Vertical = 1,
}

---@enum Engine.RectTransform.Edge
Engine.RectTransform.Edge = {
    Left = 0,
    Right = 1,
    Top = 2,
    Bottom = 3,
}

---@return Engine.Vector3[]
function Engine.RectTransform:GetLocalCorners() end

---@return Engine.Vector3[]
function Engine.RectTransform:GetWorldCorners() end

---@param p1 integer
---@param p2 number
---@param p3 number
function Engine.RectTransform:SetInsetAndSizeFromParentEdge(p1, p2, p3) end

---@param p1 integer
---@param p2 number
function Engine.RectTransform:SetSizeWithCurrentAnchors(p1, p2) end

---@class Engine.RectTransformUtility
Engine.RectTransformUtility = {}

---@param p1 Engine.RectTransform
---@param p2 Engine.Vector2
---@param p3? Engine.Camera
---@return boolean
function Engine.RectTransformUtility.RectangleContainsScreenPoint(p1, p2, p3) end

---@param p1 Engine.RectTransform
---@param p2 Engine.Vector2
---@param p3 Engine.Camera
---@return boolean
---@return Engine.Vector2
function Engine.RectTransformUtility.ScreenPointToLocalPointInRectangle(p1, p2, p3) end

---@param p1 Engine.RectTransform
---@param p2 Engine.Vector2
---@param p3 Engine.Camera
---@return boolean
---@return Engine.Vector3
function Engine.RectTransformUtility.ScreenPointToWorldPointInRectangle(p1, p2, p3) end

---@param p1 Engine.Camera
---@param p2 Engine.Vector3
---@return Engine.Vector2
function Engine.RectTransformUtility.WorldToScreenPoint(p1, p2) end

---@class Engine.Rigidbody : Engine.Component
---@field angularDrag number
---@field angularVelocity Engine.Vector3
---@field drag number
---@field freezeRotation boolean
---@field isKinematic boolean
---@field mass number
---@field position Engine.Vector3 # Read-only.
---@field useGravity boolean
---@field velocity Engine.Vector3
Engine.Rigidbody = {}

---@param p1 Engine.Vector3
---@param p2? integer
function Engine.Rigidbody:AddForce(p1, p2) end

---@param p1 Engine.Vector3
---@param p2? integer
function Engine.Rigidbody:AddTorque(p1, p2) end

---@return boolean
function Engine.Rigidbody:IsSleeping() end

---@param p1 Engine.Vector3
function Engine.Rigidbody:MovePosition(p1) end

---@param p1 Engine.Quaternion
function Engine.Rigidbody:MoveRotation(p1) end

function Engine.Rigidbody:Sleep() end

function Engine.Rigidbody:WakeUp() end

---@class Engine.RuntimeAnimatorController : Engine.Object
---@field animationClips Engine.AnimationClip[] # Read-only.
---@field layerCount integer # Read-only.
Engine.RuntimeAnimatorController = {}

---@param p1? integer
---@return string[]
function Engine.RuntimeAnimatorController:GetStateNames(p1) end

---@class Engine.Scene
---@field isLoaded boolean # Read-only.
---@field name string # Read-only.
---@field rootCount integer # Read-only.
Engine.Scene = {}

---@return Engine.GameObject[]
function Engine.Scene:GetRootGameObjects() end

---@class Engine.SceneManager
Engine.SceneManager = {}

---@return Engine.Scene
function Engine.SceneManager.GetActiveScene() end

---@param p1 string
---@return boolean
function Engine.SceneManager.HasScene(p1) end

---@param p1 string
function Engine.SceneManager.LoadScene(p1) end

---@class Engine.Screen
---@field dpi number # Read-only.
---@field height integer # Read-only.
---@field width integer # Read-only.
Engine.Screen = {}

---@param p1 integer
---@param p2 integer
---@param p3? boolean
function Engine.Screen.SetResolution(p1, p2, p3) end

---@class Engine.ScrollRect : Engine.UIBehaviour
---@field content Engine.RectTransform
---@field decelerationRate number
---@field elasticity number
---@field horizontal boolean
---@field horizontalNormalizedPosition number
---@field inertia boolean
---@field movementType integer
---@field normalizedPosition Engine.Vector2
---@field onValueChanged Engine.ScrollRectEvent # Read-only.
---@field scrollSensitivity number
---@field velocity Engine.Vector2
---@field vertical boolean
---@field verticalNormalizedPosition number
---@field viewport Engine.RectTransform
Engine.ScrollRect = {}

---@enum Engine.ScrollRect.MovementType
Engine.ScrollRect.MovementType = {
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
}

---@param p1 Engine.PointerEventData
function Engine.ScrollRect:OnBeginDrag(p1) end

---@param p1 Engine.PointerEventData
function Engine.ScrollRect:OnDrag(p1) end

---@param p1 Engine.PointerEventData
function Engine.ScrollRect:OnEndDrag(p1) end

---@param p1 Engine.PointerEventData
function Engine.ScrollRect:OnScroll(p1) end

function Engine.ScrollRect:StopMovement() end

---@class Engine.ScrollRectEvent
Engine.ScrollRectEvent = {}

---@param p1 fun(Engine.Vector2)
---@return integer
function Engine.ScrollRectEvent:AddListener(p1) end

---@return integer
function Engine.ScrollRectEvent:GetListenerCount() end

function Engine.ScrollRectEvent:RemoveAllListeners() end

---@param p1 integer
---@return boolean
function Engine.ScrollRectEvent:RemoveListener(p1) end

---@class Engine.Selectable : Engine.UIBehaviour
---@field interactable boolean
---@field targetGraphic Engine.Graphic
Engine.Selectable = {}

---@return boolean
function Engine.Selectable:IsInteractable() end

function Engine.Selectable:Select() end

---@class Engine.Shadow : Engine.UIBehaviour
---@field effectColor Engine.Color
---@field effectDistance Engine.Vector2
---@field useGraphicAlpha boolean
Engine.Shadow = {}

---@class Engine.Skeleton
---@field color Engine.Color
---@field skinName string # Read-only.
Engine.Skeleton = {}

---@param p1 string
---@param p2? string
---@return boolean
function Engine.Skeleton:SetAttachment(p1, p2) end

---@param p1 string
---@return boolean
function Engine.Skeleton:SetSkin(p1) end

function Engine.Skeleton:SetToSetupPose() end

---@class Engine.SkeletonAnimation : Engine.MonoBehaviour
---@field AnimationName string
---@field AnimationState Engine.SkeletonAnimationState # Read-only.
---@field Skeleton Engine.Skeleton # Read-only.
---@field initialSkinName string
---@field loop boolean
---@field meshScale number
---@field skeletonDataAsset Engine.SkeletonData
---@field timeScale number
---@field valid boolean # Read-only.
Engine.SkeletonAnimation = {}

---@param p1 number
function Engine.SkeletonAnimation:Step(p1) end

function Engine.SkeletonAnimation:UpdateMesh() end

---@class Engine.SkeletonAnimationState
---@field Complete boolean
---@field End boolean
---@field Event boolean
---@field Start boolean
---@field timeScale number
Engine.SkeletonAnimationState = {}

---@param p1 integer
---@param p2 string
---@param p3? boolean
---@param p4? number
---@return Engine.SkeletonTrackEntry
function Engine.SkeletonAnimationState:AddAnimation(p1, p2, p3, p4) end

---@param p1 integer
function Engine.SkeletonAnimationState:ClearTrack(p1) end

function Engine.SkeletonAnimationState:ClearTracks() end

---@param p1 integer
---@return Engine.SkeletonTrackEntry
function Engine.SkeletonAnimationState:GetCurrent(p1) end

---@param p1 integer
---@param p2 string
---@param p3? boolean
---@return Engine.SkeletonTrackEntry
function Engine.SkeletonAnimationState:SetAnimation(p1, p2, p3) end

---@class Engine.SkeletonData : Engine.Object
---@field animationNames string[] # Read-only.
Engine.SkeletonData = {}

---@param p1 string
---@return boolean
function Engine.SkeletonData:FindAnimation(p1) end

---@class Engine.SkeletonGraphic : Engine.Graphic
---@field AnimationState Engine.SkeletonAnimationState # Read-only.
---@field Skeleton Engine.Skeleton # Read-only.
---@field initialSkinName string
---@field meshScale number
---@field skeletonDataAsset Engine.SkeletonData
---@field startingAnimation string
---@field startingLoop boolean
---@field timeScale number
---@field valid boolean # Read-only.
Engine.SkeletonGraphic = {}

---@param p1 number
function Engine.SkeletonGraphic:Step(p1) end

---@class Engine.SkeletonTrackEntry
---@field animationName string # Read-only.
---@field animationTime number # Read-only.
---@field delay number # Read-only.
---@field loop boolean
---@field mixDuration number
---@field timeScale number
---@field trackIndex integer # Read-only.
---@field trackTime number
Engine.SkeletonTrackEntry = {}

---@return boolean
function Engine.SkeletonTrackEntry:IsComplete() end

---@class Engine.SkinnedMeshRenderer : Engine.Behaviour
---@field bones Engine.Transform[]
---@field materialCount integer # Read-only.
---@field rootBone Engine.Transform
---@field sortingOrder integer
---@field subMeshCount integer # Read-only.
---@field vertexCount integer # Read-only.
Engine.SkinnedMeshRenderer = {}

---@param p1 integer
---@return Engine.Texture2D
function Engine.SkinnedMeshRenderer:GetMainTexture(p1) end

---@param p1 integer
---@return Engine.Vector3
function Engine.SkinnedMeshRenderer:GetSkinnedVertex(p1) end

function Engine.SkinnedMeshRenderer:UpdateSkin() end

---@class Engine.Slider : Engine.Selectable
---@field fillRect Engine.RectTransform
---@field handleRect Engine.RectTransform
---@field maxValue number
---@field minValue number
---@field normalizedValue number
---@field onValueChanged Engine.SliderEvent # Read-only.
---@field value number
---@field wholeNumbers boolean
Engine.Slider = {}

---@param p1 number
function Engine.Slider:SetValueWithoutNotify(p1) end

---@class Engine.SliderEvent
Engine.SliderEvent = {}

---@param p1 fun(number)
---@return integer
function Engine.SliderEvent:AddListener(p1) end

---@return integer
function Engine.SliderEvent:GetListenerCount() end

function Engine.SliderEvent:RemoveAllListeners() end

---@param p1 integer
---@return boolean
function Engine.SliderEvent:RemoveListener(p1) end

---@class Engine.SphereCollider : Engine.Collider
---@field center Engine.Vector3
---@field radius number
Engine.SphereCollider = {}

---@class Engine.StandaloneInputModule : Engine.BaseInputModule
---@field doubleClickTime number
Engine.StandaloneInputModule = {}

---@class Engine.Text : Engine.Graphic
---@field alignment integer
---@field fontSize integer
---@field fontStyle integer
---@field horizontalOverflow integer
---@field lineSpacing number
---@field preferredHeight number # Read-only.
---@field preferredWidth number # Read-only.
---@field resizeTextForBestFit boolean
---@field supportRichText boolean
---@field text string
---@field verticalOverflow integer
Engine.Text = {}

---@class Engine.TextAsset : Engine.Object
---@field bytes string # Read-only.
---@field text string # Read-only.
Engine.TextAsset = {}

---@class Engine.Texture : Engine.Object
---@field height integer # Read-only.
---@field width integer # Read-only.
Engine.Texture = {}

---@class Engine.Texture2D : Engine.Texture
Engine.Texture2D = {}

---@return string
function Engine.Texture2D:EncodeToPNG() end

---@param p1 integer
---@param p2 integer
---@return Engine.Color
function Engine.Texture2D:GetPixel(p1, p2) end

---@class Engine.Time
---@field deltaTime number # Read-only.
---@field fixedDeltaTime number
---@field fixedTime number # Read-only.
---@field frameCount integer # Read-only.
---@field inFixedTimeStep boolean # Read-only.
---@field realtimeSinceStartup number # Read-only.
---@field time number # Read-only.
---@field timeScale number
---@field unscaledDeltaTime number # Read-only.
---@field unscaledTime number # Read-only.
Engine.Time = {}

---@class Engine.Toggle : Engine.Selectable
---@field graphic Engine.Graphic
---@field group Engine.ToggleGroup
---@field isOn boolean
---@field onValueChanged Engine.ToggleEvent # Read-only.
Engine.Toggle = {}

---@param p1 boolean
function Engine.Toggle:SetIsOnWithoutNotify(p1) end

---@class Engine.ToggleEvent
Engine.ToggleEvent = {}

---@param p1 fun(boolean)
---@return integer
function Engine.ToggleEvent:AddListener(p1) end

---@return integer
function Engine.ToggleEvent:GetListenerCount() end

function Engine.ToggleEvent:RemoveAllListeners() end

---@param p1 integer
---@return boolean
function Engine.ToggleEvent:RemoveListener(p1) end

---@class Engine.ToggleGroup : Engine.UIBehaviour
---@field allowSwitchOff boolean
Engine.ToggleGroup = {}

---@return Engine.Toggle[]
function Engine.ToggleGroup:ActiveToggles() end

---@return boolean
function Engine.ToggleGroup:AnyTogglesOn() end

---@param p1? boolean
function Engine.ToggleGroup:SetAllTogglesOff(p1) end

---@class Engine.Touch
---@field deltaPosition Engine.Vector2
---@field deltaTime number
---@field fingerId integer
---@field phase integer
---@field position Engine.Vector2
---@field pressure number
---@field rawPosition Engine.Vector2
---@field tapCount integer
Engine.Touch = {}

---@class Engine.Transform : Engine.Component
---@field childCount integer # Read-only.
---@field eulerAngles Engine.Vector3
---@field forward Engine.Vector3 # Read-only.
---@field localEulerAngles Engine.Vector3
---@field localPosition Engine.Vector3
---@field localRotation Engine.Quaternion
---@field localScale Engine.Vector3
---@field lossyScale Engine.Vector3 # Read-only.
---@field parent Engine.Transform
---@field position Engine.Vector3
---@field right Engine.Vector3 # Read-only.
---@field root Engine.Transform # Read-only.
---@field rotation Engine.Quaternion
---@field up Engine.Vector3 # Read-only.
Engine.Transform = {}

function Engine.Transform:DetachChildren() end

---@param p1 string
---@return Engine.Transform
function Engine.Transform:Find(p1) end

---@param p1 integer
---@return Engine.Transform
function Engine.Transform:GetChild(p1) end

---@return integer
function Engine.Transform:GetSiblingIndex() end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Transform:InverseTransformDirection(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Transform:InverseTransformPoint(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Transform:InverseTransformVector(p1) end

---@param p1 Engine.Transform
---@return boolean
function Engine.Transform:IsChildOf(p1) end

---@param p1 Engine.Transform
---@param p2? Engine.Vector3
---@overload fun(self: Engine.Transform, p1: Engine.Vector3, p2?: Engine.Vector3)
function Engine.Transform:LookAt(p1, p2) end

---@param p1 Engine.Vector3
---@param p2? integer
function Engine.Transform:Rotate(p1, p2) end

function Engine.Transform:SetAsFirstSibling() end

function Engine.Transform:SetAsLastSibling() end

---@param p1 Engine.Vector3
---@param p2 Engine.Quaternion
function Engine.Transform:SetLocalPositionAndRotation(p1, p2) end

---@param p1 Engine.Transform
---@param p2? boolean
function Engine.Transform:SetParent(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Quaternion
function Engine.Transform:SetPositionAndRotation(p1, p2) end

---@param p1 integer
function Engine.Transform:SetSiblingIndex(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Transform:TransformDirection(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Transform:TransformPoint(p1) end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Transform:TransformVector(p1) end

---@param p1 Engine.Vector3
---@param p2? integer
function Engine.Transform:Translate(p1, p2) end

---@class Engine.UIBehaviour : Engine.MonoBehaviour
---@field rectTransform Engine.RectTransform # Read-only.
Engine.UIBehaviour = {}

---@return boolean
function Engine.UIBehaviour:IsActive() end

---@class Engine.UIDissolve : Engine.UIBehaviour
---@field delay number
---@field duration number
---@field effectFactor number
---@field isPlaying boolean # Read-only.
---@field loop boolean
---@field loopDelay number
---@field reverse boolean
---@field target number
---@field transitionTexture Engine.Texture
Engine.UIDissolve = {}

---@param p1? boolean
function Engine.UIDissolve:Play(p1) end

---@param p1? boolean
function Engine.UIDissolve:Stop(p1) end

---@class Engine.Vector2
---@overload fun(p1?: number, p2?: number): Engine.Vector2
---@operator add(Engine.Vector2): Engine.Vector2
---@operator div(number): Engine.Vector2
---@operator mul(number): Engine.Vector2
---@operator mul(Engine.Vector2): Engine.Vector2
---@operator sub(Engine.Vector2): Engine.Vector2
---@operator unm: Engine.Vector2
---@field down Engine.Vector2 # Read-only.
---@field left Engine.Vector2 # Read-only.
---@field magnitude number # Read-only.
---@field normalized Engine.Vector2 # Read-only.
---@field one Engine.Vector2 # Read-only.
---@field right Engine.Vector2 # Read-only.
---@field sqrMagnitude number # Read-only.
---@field up Engine.Vector2 # Read-only.
---@field x number
---@field y number
---@field zero Engine.Vector2 # Read-only.
Engine.Vector2 = {}

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@return number
function Engine.Vector2.Distance(p1, p2) end

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@return number
function Engine.Vector2.Dot(p1, p2) end

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@param p3 number
---@return Engine.Vector2
function Engine.Vector2.Lerp(p1, p2, p3) end

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@param p3 number
---@return Engine.Vector2
function Engine.Vector2.LerpUnclamped(p1, p2, p3) end

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@return Engine.Vector2
function Engine.Vector2.Scale(p1, p2) end

---@param p1 number
---@param p2 number
function Engine.Vector2:Set(p1, p2) end

---@class Engine.Vector3
---@overload fun(p1?: number, p2?: number, p3?: number): Engine.Vector3
---@operator add(Engine.Vector3): Engine.Vector3
---@operator div(number): Engine.Vector3
---@operator mul(number): Engine.Vector3
---@operator mul(Engine.Vector3): Engine.Vector3
---@operator sub(Engine.Vector3): Engine.Vector3
---@operator unm: Engine.Vector3
---@field back Engine.Vector3 # Read-only.
---@field down Engine.Vector3 # Read-only.
---@field forward Engine.Vector3 # Read-only.
---@field left Engine.Vector3 # Read-only.
---@field magnitude number # Read-only.
---@field normalized Engine.Vector3 # Read-only.
---@field one Engine.Vector3 # Read-only.
---@field right Engine.Vector3 # Read-only.
---@field sqrMagnitude number # Read-only.
---@field up Engine.Vector3 # Read-only.
---@field x number
---@field y number
---@field z number
---@field zero Engine.Vector3 # Read-only.
Engine.Vector3 = {}

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return number
function Engine.Vector3.Angle(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 number
---@return Engine.Vector3
function Engine.Vector3.ClampMagnitude(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return Engine.Vector3
function Engine.Vector3.Cross(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return number
function Engine.Vector3.Distance(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return number
function Engine.Vector3.Dot(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@param p3 number
---@return Engine.Vector3
function Engine.Vector3.Lerp(p1, p2, p3) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@param p3 number
---@return Engine.Vector3
function Engine.Vector3.LerpUnclamped(p1, p2, p3) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return Engine.Vector3
function Engine.Vector3.Max(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return Engine.Vector3
function Engine.Vector3.Min(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@param p3 number
---@return Engine.Vector3
function Engine.Vector3.MoveTowards(p1, p2, p3) end

function Engine.Vector3:Normalize() end

---@param p1 Engine.Vector3
---@return Engine.Vector3
function Engine.Vector3.Normalize(p1) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return Engine.Vector3
function Engine.Vector3.Project(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@return Engine.Vector3
function Engine.Vector3.Scale(p1, p2) end

---@param p1 number
---@param p2 number
---@param p3 number
function Engine.Vector3:Set(p1, p2, p3) end

---@class Engine.Vector4
---@overload fun(p1?: number, p2?: number, p3?: number, p4?: number): Engine.Vector4
---@operator add(Engine.Vector4): Engine.Vector4
---@operator div(number): Engine.Vector4
---@operator mul(number): Engine.Vector4
---@operator mul(Engine.Vector4): Engine.Vector4
---@operator sub(Engine.Vector4): Engine.Vector4
---@operator unm: Engine.Vector4
---@field magnitude number # Read-only.
---@field normalized Engine.Vector4 # Read-only.
---@field one Engine.Vector4 # Read-only.
---@field sqrMagnitude number # Read-only.
---@field w number
---@field x number
---@field y number
---@field z number
---@field zero Engine.Vector4 # Read-only.
Engine.Vector4 = {}

---@param p1 Engine.Vector4
---@param p2 Engine.Vector4
---@return number
function Engine.Vector4.Distance(p1, p2) end

---@param p1 Engine.Vector4
---@param p2 Engine.Vector4
---@return number
function Engine.Vector4.Dot(p1, p2) end

---@param p1 Engine.Vector4
---@param p2 Engine.Vector4
---@param p3 number
---@return Engine.Vector4
function Engine.Vector4.Lerp(p1, p2, p3) end

---@class Engine.VerticalLayoutGroup : Engine.UIBehaviour
---@field spacing number
Engine.VerticalLayoutGroup = {}

function Engine.VerticalLayoutGroup:SetDirty() end

---@class Game.AndroidSDKHelper
Game.AndroidSDKHelper = {}

---@param p1 string
---@param p2? string[]
function Game.AndroidSDKHelper.FuncCall(p1, p2) end

---@class Game.AniCurve : Engine.Object
---@overload fun(p1?: string): Game.AniCurve
---@field curves Engine.AnimationCurve[]
---@field path Game.AniPath[]
Game.AniCurve = {}

---@return string
function Game.AniCurve:ToJson() end

---@class Game.AniPath
---@overload fun(p1?: Engine.Vector3[]): Game.AniPath
---@field wps Engine.Vector3[]
Game.AniPath = {}

---@class Game.AnimationClipHandle : Engine.MonoBehaviour
---@field m_animator Engine.Animator # Read-only.
---@field m_callback fun(string)
Game.AnimationClipHandle = {}

---@param p1 Engine.GameObject
---@param p2 Engine.Animator
---@param p3? fun(string)
---@return Game.AnimationClipHandle
function Game.AnimationClipHandle.Create(p1, p2, p3) end

---@return string[]
function Game.AnimationClipHandle:GetClipNames() end

---@param p1 string
---@param p2 number
---@param p3 string
function Game.AnimationClipHandle:InitAnimationEvent(p1, p2, p3) end

---@param p1 Engine.Animator
---@param p2? fun(string)
function Game.AnimationClipHandle:InitAnimator(p1, p2) end

---@class Game.ArabicShaper
Game.ArabicShaper = {}

---@param p1 string
---@param p2? boolean
---@param p3? boolean
---@return string
function Game.ArabicShaper.Fix(p1, p2, p3) end

---@class Game.ArabicUtilities
Game.ArabicUtilities = {}

---@param p1? string
---@return string?
function Game.ArabicUtilities.CleanForPersian(p1) end

---@param p1 Engine.Text
---@param p2 boolean
---@return Engine.Text
function Game.ArabicUtilities.FitAlignment(p1, p2) end

---@param p1 Engine.Text
---@param p2 string
---@return string
function Game.ArabicUtilities.GetArabicText(p1, p2) end

---@param p1 string
---@return string
function Game.ArabicUtilities.GetPersianText(p1) end

---@param p1 Engine.Text
---@param p2 string
---@return string
function Game.ArabicUtilities.GetTextAndWrap(p1, p2) end

---@param p1 string
---@return boolean
function Game.ArabicUtilities.HasRtl(p1) end

---@param p1? string
---@return boolean
function Game.ArabicUtilities.IsNullOrEmpty(p1) end

---@param p1? string
---@return boolean
function Game.ArabicUtilities.IsRtl(p1) end

---@param p1? string
---@return string?
function Game.ArabicUtilities.Persian(p1) end

---@param p1 Engine.Text
---@param p2 string
---@return Engine.Text
function Game.ArabicUtilities.SetArabicText(p1, p2) end

---@param p1 Engine.Text
---@param p2 string
---@param p3 boolean
---@param p4 boolean
---@return Engine.Text
function Game.ArabicUtilities.SetText(p1, p2, p3, p4) end

---@param p1 Engine.Text
---@param p2 string
---@param p3 boolean
---@param p4 boolean
---@return Engine.Text
function Game.ArabicUtilities.SetTextAndWrap(p1, p2, p3, p4) end

---@class Game.AssetAsyncLoader : Game.BaseAssetAsyncLoader
---@field AssetName string # Read-only.
---@field Sequence integer # Read-only.
Game.AssetAsyncLoader = {}

---@class Game.AssetBundleAsyncLoader : Game.BaseAssetBundleAsyncLoader
---@field Sequence integer # Read-only.
Game.AssetBundleAsyncLoader = {}

---@class Game.AssetBundleManager : Engine.MonoBehaviour
---@field DownloadUrl string # Read-only.
---@field Instance Game.AssetBundleManager # Read-only.
---@field MAX_ASSETBUNDLE_CREATE_NUM integer # Most web requests in flight at once.
---@field ManifestBundleName string
---@field curManifest Game.ContentManifest # Read-only. The content manifest read by Initialize (nil before).
---@field inFlightRequestCount integer # Read-only.
---@field queuedRequestCount integer # Read-only.
Game.AssetBundleManager = {}

---Stores or replaces the cached asset of a path.
---@param p1 string
---@param p2 Engine.Object
function Game.AssetBundleManager:AddAssetCache(p1, p2) end

---Caches every mapped asset of a loaded package.
---@param p1 string
function Game.AssetBundleManager:AddAssetbundleAssetsCache(p1) end

---@return Game.RoutineHandle
function Game.AssetBundleManager:Cleanup() end

function Game.AssetBundleManager:ClearAssetsCache() end

---@param p1 string
---@return Game.WebRequestHandle
function Game.AssetBundleManager:DownloadAssetBundleAsync(p1) end

---@param p1 string
---@return Game.WebRequestHandle
function Game.AssetBundleManager:DownloadAssetFileAsync(p1) end

---@param p1 string
---@return Game.WebRequestHandle
function Game.AssetBundleManager:DownloadWebResourceAsync(p1) end

---The queued or in-flight request of a package, or nil.
---@param p1 string
---@return Game.WebRequestHandle
function Game.AssetBundleManager:GetAssetBundleAsyncCreater(p1) end

---@param p1 string
---@return Engine.AssetBundle
function Game.AssetBundleManager:GetAssetBundleCache(p1) end

---@param p1 string
---@return Engine.Object
function Game.AssetBundleManager:GetAssetCache(p1) end

---@param p1 string
---@param p2? boolean
---@return string
function Game.AssetBundleManager.GetAssetFileDiskPath(p1, p2) end

---@param p1 string
---@param p2? boolean
---@return string
function Game.AssetBundleManager.GetAssetFileUrl(p1, p2) end

---@param p1 string
---@return integer
function Game.AssetBundleManager:GetReferenceCount(p1) end

---@return Game.RoutineHandle
function Game.AssetBundleManager:Initialize() end

---@param p1 string
---@return boolean
function Game.AssetBundleManager:IsAssetBundleLoaded(p1) end

---@param p1 string
---@return boolean
function Game.AssetBundleManager:IsAssetBundleResident(p1) end

---@param p1 string
---@return boolean
function Game.AssetBundleManager:IsAssetLoaded(p1) end

---@param p1 string
---@param p2? string
---@return Engine.Object
function Game.AssetBundleManager:LoadAsset(p1, p2) end

---@param p1 string
---@param p2? string
---@return Game.AssetAsyncLoader
function Game.AssetBundleManager:LoadAssetAsync(p1, p2) end

---@param p1 string
---@return Game.AssetBundleAsyncLoader
function Game.AssetBundleManager:LoadAssetBundleAsync(p1) end

---@param p1 string
---@return Game.AssetBundleAsyncLoader
function Game.AssetBundleManager:LoadByteBundleAsync(p1) end

---Whether the path is mapped, its package and its asset name.
---@param p1 string
---@return boolean
---@return string
---@return string
function Game.AssetBundleManager:MapAssetPath(p1) end

---@param p1 string
---@return Game.WebRequestHandle
function Game.AssetBundleManager:RequestAssetBundleAsync(p1) end

---@param p1 string
---@param p2? boolean
---@return Game.WebRequestHandle
function Game.AssetBundleManager:RequestAssetFileAsync(p1, p2) end

---@param p1 string
---@param p2 boolean
function Game.AssetBundleManager:SetAssetBundleResident(p1, p2) end

---@param p1 string
---@param p2? boolean
---@return boolean
function Game.AssetBundleManager:TryUnloadAssetBundle(p1, p2) end

---Lowers the count of each dependency of a package (nothing is released).
---@param p1 string
function Game.AssetBundleManager:UnloadAssetBundleDependencies(p1) end

---@param p1? boolean
---@param p2? boolean
function Game.AssetBundleManager:UnloadUnusedAssetBundles(p1, p2) end

---@class Game.AssetbundleUpdater : Engine.MonoBehaviour
---@field MAX_DOWNLOAD_NUM integer
---@field UPDATE_SIZE_LIMIT integer
---@field bClientMode boolean # Read-only.
---@field bOnlyCheckVersion boolean # Read-only.
---@field clientResVersion string # Read-only.
---@field downloadSize integer # Read-only.
---@field finishedDownloadCount integer # Read-only.
---@field gameStarted boolean # Read-only.
---@field isDownloading boolean # Read-only.
---@field needDownloadGame boolean # Read-only.
---@field serverAppVersion string # Read-only.
---@field serverResVersion string # Read-only.
---@field totalDownloadCount integer # Read-only.
Game.AssetbundleUpdater = {}

---@param p1 integer
---@return string
function Game.AssetbundleUpdater.KBSizeToString(p1) end

---@class Game.AudioPlayer : Engine.MonoBehaviour
---@field Instance Game.AudioPlayer # Read-only.
---@field MusicMute boolean
---@field MusicTime number # Read-only.
---@field MusicVolume number
---@field SoundMute boolean
---@field SoundVolume number
---@field musicSource Engine.AudioSource # Read-only.
---@field soundCount integer # Read-only.
Game.AudioPlayer = {}

function Game.AudioPlayer:PauseMusic() end

---@param p1? string
---@param p2? boolean
function Game.AudioPlayer:PlayMusic(p1, p2) end

---@param p1 string
function Game.AudioPlayer:PlaySound(p1) end

---@param p1 string
function Game.AudioPlayer:PreLoadMusic(p1) end

function Game.AudioPlayer:StopMusic() end

function Game.AudioPlayer:StopSound() end

function Game.AudioPlayer:UnPauseMusic() end

---@class Game.AvatarControll
---@field _root Engine.GameObject # Read-only.
Game.AvatarControll = {}

---@param p1 Engine.GameObject
---@return Game.AvatarControll
function Game.AvatarControll.CreateNew(p1) end

---@param p1 integer
function Game.AvatarControll:DelPart(p1) end

---@param p1 integer
---@return integer
function Game.AvatarControll:GetPartId(p1) end

---@param p1 integer
---@return Engine.GameObject
function Game.AvatarControll:GetPartObj(p1) end

---@param p1 integer
---@param p2 integer
---@param p3 Engine.GameObject
function Game.AvatarControll:SetPart(p1, p2, p3) end

function Game.AvatarControll:UpdateAvatar() end

---@class Game.BackCleanModule : Engine.MonoBehaviour
---@field CleanValue number # Read-only.
---@field Step integer # Read-only.
---@field m_step integer # Read-only.
Game.BackCleanModule = {}

function Game.BackCleanModule:CompleteBackClean() end

---@param p1? fun(string)
function Game.BackCleanModule:InitCallBack(p1) end

---@enum Game.BackCleanModule.ModuleStep
Game.BackCleanModule.ModuleStep = {
    START_STEP = 0,
    BACKREADY_STEP = 1,
    BACK_STEP = 2,
    BACKOK_STEP = 3,
    END_STEP = 4,
}

---@param p1 string
function Game.BackCleanModule:ReadyBackPainter(p1) end

---@param p1 string
function Game.BackCleanModule:ReadyCleanBack(p1) end

---@class Game.BaseAssetAsyncLoader : Game.ResourceAsyncOperation
---@field asset Engine.Object # Read-only.
Game.BaseAssetAsyncLoader = {}

---@class Game.BaseAssetBundleAsyncLoader : Game.ResourceAsyncOperation
---@field assetbundle Engine.AssetBundle # Read-only.
---@field assetbundleName string # Read-only.
Game.BaseAssetBundleAsyncLoader = {}

---@class Game.BaseChannel
---@field type integer # Read-only.
Game.BaseChannel = {}

---@return string
function Game.BaseChannel:GetBundleID() end

---@return string
function Game.BaseChannel:GetPackageName() end

---@return boolean
function Game.BaseChannel:IsGooglePlay() end

---@return boolean
function Game.BaseChannel:IsInternalChannel() end

---@class Game.BinaryReader
Game.BinaryReader = {}

---@return boolean
function Game.BinaryReader:ReadBoolean() end

---@return integer
function Game.BinaryReader:ReadByte() end

---@param p1 integer
---@return string
function Game.BinaryReader:ReadBytes(p1) end

---@return number
function Game.BinaryReader:ReadDouble() end

---@return integer
function Game.BinaryReader:ReadInt16() end

---@return integer
function Game.BinaryReader:ReadInt32() end

---@return integer
function Game.BinaryReader:ReadInt64() end

---@return integer
function Game.BinaryReader:ReadSByte() end

---@return number
function Game.BinaryReader:ReadSingle() end

---@return string
function Game.BinaryReader:ReadString() end

---@return integer
function Game.BinaryReader:ReadUInt16() end

---@return integer
function Game.BinaryReader:ReadUInt32() end

---@class Game.BinaryWriter
Game.BinaryWriter = {}

---@param p1 integer
---@param p2? integer
---@return integer
function Game.BinaryWriter:Seek(p1, p2) end

---@param p1 boolean
function Game.BinaryWriter:WriteBoolean(p1) end

---@param p1 integer
function Game.BinaryWriter:WriteByte(p1) end

---@param p1 string
function Game.BinaryWriter:WriteBytes(p1) end

---@param p1 number
function Game.BinaryWriter:WriteDouble(p1) end

---@param p1 integer
function Game.BinaryWriter:WriteInt16(p1) end

---@param p1 integer
function Game.BinaryWriter:WriteInt32(p1) end

---@param p1 integer
function Game.BinaryWriter:WriteInt64(p1) end

---@param p1 integer
function Game.BinaryWriter:WriteSByte(p1) end

---@param p1 number
function Game.BinaryWriter:WriteSingle(p1) end

---@param p1 string
function Game.BinaryWriter:WriteString(p1) end

---@param p1 integer
function Game.BinaryWriter:WriteUInt16(p1) end

---@param p1 integer
function Game.BinaryWriter:WriteUInt32(p1) end

---@class Game.BubbleUpdate
Game.BubbleUpdate = {}

---@param p1 fun(string)
---@return integer
function Game.BubbleUpdate:AddListener(p1) end

---@return integer
function Game.BubbleUpdate:GetListenerCount() end

function Game.BubbleUpdate:RemoveAllListeners() end

---@param p1 integer
---@return boolean
function Game.BubbleUpdate:RemoveListener(p1) end

---@class Game.BubblesUpdate
Game.BubblesUpdate = {}

---@param p1 fun(string)
---@return integer
function Game.BubblesUpdate:AddListener(p1) end

---@return integer
function Game.BubblesUpdate:GetListenerCount() end

function Game.BubblesUpdate:RemoveAllListeners() end

---@param p1 integer
---@return boolean
function Game.BubblesUpdate:RemoveListener(p1) end

---@class Game.BuildUtils
---@field AppVersionFileName string
---@field AssetBundlesSizeFileName string
---@field PackageNameFileName string
---@field ResVersionFileName string
Game.BuildUtils = {}

---@param p1 string
---@param p2 string
---@return boolean
function Game.BuildUtils.CheckIsNewVersion(p1, p2) end

---@param p1 integer
---@return string
function Game.BuildUtils.KBSizeToString(p1) end

---@class Game.ByteUtils
---@field curReadIndex integer # Read-only.
Game.ByteUtils = {}

---@return integer
function Game.ByteUtils.ReadByte() end

---@return number
function Game.ByteUtils.ReadFloat() end

---@return integer
function Game.ByteUtils.ReadInt() end

---@return integer
function Game.ByteUtils.ReadUInt16() end

---@return integer
function Game.ByteUtils.ReadUInt32() end

---@param p1 string
function Game.ByteUtils.StartRead(p1) end

---@class Game.CameraAdjust : Engine.MonoBehaviour
Game.CameraAdjust = {}

---@class Game.ChangeCounter : Engine.Component
---@field channels integer
---@field count integer # Read-only.
---@field mask Engine.Texture2D
---@field reference integer
---@field referenceColor Engine.Color
---@field referenceTexture Engine.Texture2D
---@field surface Game.PaintSurface
---@field threshold number
---@field total integer # Read-only.
Game.ChangeCounter = {}

function Game.ChangeCounter:Recount() end

---@class Game.ChannelManager
---@field appVersion string
---@field channel Game.BaseChannel
---@field instance Game.ChannelManager # Read-only.
---@field packageName string
---@field resVersion string
Game.ChannelManager = {}

---@param p1 string
---@return Game.BaseChannel
function Game.ChannelManager:CreateChannel(p1) end

function Game.ChannelManager:Dispose() end

---@param p1 string
function Game.ChannelManager:Init(p1) end

---@return boolean
function Game.ChannelManager:IsInternalVersion() end

---@class Game.ClientSettings
Game.ClientSettings = {}

---@param p1 string
---@param p2? string
---@return string
function Game.ClientSettings.GetString(p1, p2) end

---@class Game.ConfigUtils
---@field xmlAssetbundleAssetName string
---@field xmlConfigFolder string
Game.ConfigUtils = {}

---@param p1 string
---@return Game.XElement[]
function Game.ConfigUtils.FormatList(p1) end

---@param p1 Game.XElement
---@return Game.XElement[]
function Game.ConfigUtils.GetElementList(p1) end

---@param p1? Game.XElement
---@return string
function Game.ConfigUtils.GetElementName(p1) end

---@param p1 Game.XElement
---@param p2 string
---@return string
function Game.ConfigUtils.GetValue(p1, p2) end

---@param p1 string
---@param p2? boolean
---@return string?
function Game.ConfigUtils.LoadJsonFile(p1, p2) end

---@param p1 string
---@return Game.XElement[]?
function Game.ConfigUtils.LoadXml(p1) end

---@param p1 string
---@param p2 fun(Game.XElement)
---@return boolean
function Game.ConfigUtils.LoadXmlEx(p1, p2) end

---@return boolean
function Game.ConfigUtils.ResetSaves() end

---@param p1 string
---@param p2 string
---@param p3? boolean
---@return boolean
function Game.ConfigUtils.SaveJsonFile(p1, p2, p3) end

---@class Game.ContentManifest
---@field AssetbundleName string # Read-only. The manifest package's name.
---@field IsLoaded boolean # Read-only.
Game.ContentManifest = {}

---@param p1 string
---@return boolean
function Game.ContentManifest:Contains(p1) end

---@return string[]
function Game.ContentManifest:GetAllAssetBundleNames() end

---@param p1 string
---@return string[]
function Game.ContentManifest:GetAllDependencies(p1) end

---@param p1 string
---@return string
function Game.ContentManifest:GetAssetBundleHash(p1) end

---@param p1 string
---@return string[]
function Game.ContentManifest:GetDirectDependencies(p1) end

---@class Game.CrackCodeCanvas : Engine.MonoBehaviour
---@field OnClickCallBack integer?
---@field canvasGroup Engine.CanvasGroup # Read-only.
---@field m_bScrollLine boolean # Read-only.
---@field m_lineImageUVRect Engine.Rect # Read-only.
Game.CrackCodeCanvas = {}

---@param p1 string
function Game.CrackCodeCanvas:FlashNumberFingers(p1) end

---@return string
function Game.CrackCodeCanvas:GetInputNumbers() end

---@param p1 string
function Game.CrackCodeCanvas:HideNumberFingers(p1) end

function Game.CrackCodeCanvas:ResetNumberTexts() end

---@param p1 integer
---@param p2 integer
function Game.CrackCodeCanvas:SetNumerText(p1, p2) end

---@param p1 string
function Game.CrackCodeCanvas:ShowNumberFingers(p1) end

---@class Game.CrackCodeModule : Engine.MonoBehaviour
---@field Step integer # Read-only.
---@field m_crackCodeCanvas Game.CrackCodeCanvas # Read-only.
---@field m_handuv Engine.GameObject # Read-only.
---@field m_inputidx integer # Read-only.
---@field m_numbers string # Read-only.
---@field m_screenCanvas Engine.GameObject # Read-only.
---@field m_step integer # Read-only.
Game.CrackCodeModule = {}

function Game.CrackCodeModule:CrackCodeEnd() end

---@param p1? fun(string)
function Game.CrackCodeModule:InitCallBack(p1) end

---@enum Game.CrackCodeModule.ModuleStep
Game.CrackCodeModule.ModuleStep = {
    START_STEP = 0,
    READY_STEP = 1,
    SHOWFINGER_STEP = 2,
    INPUTNUMBERS_STEP = 3,
    END_STEP = 4,
}

function Game.CrackCodeModule:ReShowFingerPrints() end

---@param p1 string
---@param p2 string
function Game.CrackCodeModule:ReadyCrackCode(p1, p2) end

function Game.CrackCodeModule:ReadyInputNumbers() end

---@param p1 string
---@param p2 string
function Game.CrackCodeModule:ReadyShowFingers(p1, p2) end

---@param p1 string
---@param p2 Engine.Transform
function Game.CrackCodeModule.ShowWallPaper(p1, p2) end

---@class Game.CryptorUtils
Game.CryptorUtils = {}

---@param p1 string
---@return string?
function Game.CryptorUtils.Base64Decode(p1) end

---@param p1 string
---@return string
function Game.CryptorUtils.Base64Encode(p1) end

---@param p1 string
---@param p2 string
---@param p3 string
---@return string
function Game.CryptorUtils.Decrypt(p1, p2, p3) end

---@param p1 string
---@param p2 string
---@param p3 string
---@return string
function Game.CryptorUtils.EncryptBytes(p1, p2, p3) end

---@class Game.CustomDataStructHelper : Engine.MonoBehaviour
---@field HasInstance boolean # Read-only.
---@field Instance Game.CustomDataStructHelper # Read-only.
Game.CustomDataStructHelper = {}

function Game.CustomDataStructHelper.ClearPools() end

function Game.CustomDataStructHelper:Startup() end

---@class Game.CustomInputEvent : Engine.MonoBehaviour
---@field clickHandle boolean
---@field downHandle boolean
---@field target any
---@field upHandle boolean
Game.CustomInputEvent = {}

---@class Game.CustomScrollRect : Engine.ScrollRect
---@field m_CurrentDirection integer # Read-only.
---@field m_Direction integer # Read-only.
---@field m_ParentScrollRect Game.CustomScrollRect # Read-only.
---@field value_changed_action fun(string)
Game.CustomScrollRect = {}

---@enum Game.CustomScrollRect.Direction
Game.CustomScrollRect.Direction = {
    HORIZONTAL = 0,
    VERTICAL = 1,
}

function Game.CustomScrollRect:FindParent() end

---@param p1 Engine.Vector2
function Game.CustomScrollRect:OnValueChanged(p1) end

---@param p1 Engine.RectTransform
function Game.CustomScrollRect:ResetScrollHorValue(p1) end

---@param p1 Engine.RectTransform
function Game.CustomScrollRect:ResetScrollVerValue(p1) end

---@param p1 fun(string)
function Game.CustomScrollRect:SetScrollChangedAction(p1) end

---@class Game.DebuggerLog : Engine.MonoBehaviour
---@field ERROR integer
---@field OTHER integer
---@field WARNING integer
---@field clearBtn Engine.Button
---@field errorTog Engine.Toggle
---@field isShow boolean
---@field msgType integer # Read-only.
---@field otherTog Engine.Toggle
---@field scrollRect Engine.ScrollRect
---@field scrollText Engine.Text
---@field showHideBtn Engine.Button
---@field warningTog Engine.Toggle
Game.DebuggerLog = {}

---@param p1 integer
---@return integer
function Game.DebuggerLog.EntryCount(p1) end

---@class Game.DecalPainter : Engine.MonoBehaviour
---@field color Engine.Color
---@field decal Engine.Texture2D
---@field direction Engine.Vector3
---@field erase boolean
---@field layerMask integer
---@field range number
---@field size number
---@field surface Game.PaintSurface
Game.DecalPainter = {}

---@param p1 Engine.Vector3
---@param p2? number
---@return boolean
function Game.DecalPainter:Paint(p1, p2) end

---@class Game.EngineObjectExtention
Game.EngineObjectExtention = {}

---@param ... any
---@return any
function Game.EngineObjectExtention.IsNull(...) end

---@class Game.EventPenetrate : Engine.UIBehaviour
---@field target Engine.GameObject
Game.EventPenetrate = {}

---@param p1 Engine.Vector2
---@param p2 Engine.Camera
---@return boolean
function Game.EventPenetrate:IsRaycastLocationValid(p1, p2) end

---@param p1 Engine.GameObject
function Game.EventPenetrate:SetTargetImage(p1) end

---@class Game.EventTriggerListener : Engine.EventTrigger
---@field TYPE_BEGIN_DRAG_DATA integer
---@field TYPE_CLICK_DATA integer
---@field TYPE_DESELECT_DATA integer
---@field TYPE_DOWN_DATA integer
---@field TYPE_DRAG_DATA integer
---@field TYPE_END_DRAG_DATA integer
---@field TYPE_ENTER_DATA integer
---@field TYPE_EXIT_DATA integer
---@field TYPE_SCROLL_DATA integer
---@field TYPE_SELECT_DATA integer
---@field TYPE_SUBMIT_DATA integer
---@field TYPE_UPDATE_SELECT_DATA integer
---@field TYPE_UP_DATA integer
---@field _datas any
---@field onBeginDrag boolean
---@field onClick boolean
---@field onDeselect boolean
---@field onDown boolean
---@field onDrag boolean
---@field onEndDrag boolean
---@field onEnter boolean
---@field onExit boolean
---@field onScroll boolean
---@field onSelect boolean
---@field onSubmit boolean
---@field onUp boolean
---@field onUpdateSelect boolean
Game.EventTriggerListener = {}

---@param p1 Engine.GameObject
---@param p2 Engine.ScrollRect
---@return Game.EventTriggerListener
function Game.EventTriggerListener.AddScroll(p1, p2) end

---@param p1 Engine.GameObject
function Game.EventTriggerListener.ClearScroll(p1) end

---@param p1 Engine.GameObject
---@param p2? any
---@return Game.EventTriggerListener
function Game.EventTriggerListener.Get(p1, p2) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnBeginDrag(p1) end

---@param p1 Engine.BaseEventData
function Game.EventTriggerListener:OnDeselect(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnDrag(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnEndDrag(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnPointerClick(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnPointerDown(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnPointerEnter(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnPointerExit(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnPointerUp(p1) end

---@param p1 Engine.PointerEventData
function Game.EventTriggerListener:OnScroll(p1) end

---@param p1 Engine.BaseEventData
function Game.EventTriggerListener:OnSelect(p1) end

---@param p1 Engine.BaseEventData
function Game.EventTriggerListener:OnSubmit(p1) end

---@param p1 Engine.BaseEventData
function Game.EventTriggerListener:OnUpdateSelected(p1) end

---@param p1 Engine.GameObject
---@param p2 integer
---@param p3? any
---@return Game.EventTriggerListener
function Game.EventTriggerListener.SetDatas(p1, p2, p3) end

---@param p1 Engine.GameObject
---@param p2 Engine.ScrollRect
---@return Game.EventTriggerListener
function Game.EventTriggerListener.SetScroll(p1, p2) end

---@class Game.FingerMoveTip : Engine.MonoBehaviour
---@field moveHeight number
---@field moveSpeed number
---@field moveTime number
---@field moveWidth number
Game.FingerMoveTip = {}

---@class Game.FingerPrint : Engine.MonoBehaviour
---@field m_fingerColor Engine.Color # Read-only.
Game.FingerPrint = {}

function Game.FingerPrint:HideFinger() end

---@param p1 boolean
function Game.FingerPrint:ShowFinger(p1) end

---@param p1 number
function Game.FingerPrint:ShowFlash(p1) end

---@class Game.GameLaunch : Engine.MonoBehaviour
---@field bootFinished boolean # Read-only.
---@field updater Game.AssetbundleUpdater # Read-only.
Game.GameLaunch = {}

---@param p1 string
---@param p2? boolean
---@return string
function Game.GameLaunch.GetLanguage(p1, p2) end

---@class Game.GameServerClient
---@overload fun(): Game.GameServerClient
---@field disposed boolean # Read-only.
---@field netWorkState integer # Read-only.
---@field reqId integer # Read-only.
Game.GameServerClient = {}

---@param p1 fun(integer)
---@return integer
function Game.GameServerClient:AddNetWorkStateChanged(p1) end

---@param p1 fun(string)
---@return boolean
function Game.GameServerClient:Connect(p1) end

function Game.GameServerClient:Disconnect() end

function Game.GameServerClient:Dispose() end

---@param p1 string
---@param p2 integer
---@param p3? fun()
function Game.GameServerClient:Init(p1, p2, p3) end

---@param p1 string
---@param p2 string
---@return boolean
function Game.GameServerClient:Notify(p1, p2) end

---@param p1 string
---@param p2 fun(string)
function Game.GameServerClient:On(p1, p2) end

---@param p1 integer
---@return boolean
function Game.GameServerClient:RemoveNetWorkStateChanged(p1) end

---@param p1 string
---@param p2 string
---@param p3 fun(string)
---@return boolean
function Game.GameServerClient:Request(p1, p2, p3) end

function Game.GameServerClient:UpdateEvent() end

---@class Game.GameStageCamera : Engine.MonoBehaviour
---@field EnableMove boolean
---@field curStage integer
---@field maxStage integer
---@field minStage integer
---@field onChangeStage fun(integer)
---@field stageWidth number
Game.GameStageCamera = {}

---@param p1 integer
---@param p2 number
function Game.GameStageCamera:MoveToStage(p1, p2) end

---@class Game.GuideMask : Engine.MonoBehaviour
---@field CurRadNum number # Read-only.
---@field Instance Game.GuideMask # Read-only.
---@field ShowTween boolean # Read-only.
---@field _rectTrans Engine.RectTransform # Read-only.
---@field callback boolean # Read-only.
---@field ev Game.EventPenetrate # Read-only.
---@field guide Engine.GameObject # Read-only.
---@field maskAlpha number
---@field maskType number # Read-only.
---@field origin Engine.Vector4 # Read-only.
Game.GuideMask = {}

function Game.GuideMask:CloseGuideMask() end

---@param p1 Engine.Vector3
---@param p2 number
---@param p3 Engine.GameObject
function Game.GuideMask:CreateCircleMask(p1, p2, p3) end

---@param p1 Engine.GameObject
---@param p2 number
---@param p3 number
---@param p4 number
---@param p5 fun()
function Game.GuideMask:CreateCircleMaskPos(p1, p2, p3, p4, p5) end

---@param p1 Engine.GameObject
---@param p2 number
---@param p3 fun()
function Game.GuideMask:CreateCircleMaskoffset(p1, p2, p3) end

---@param p1 fun()
---@param p2? fun()
---@param p3? boolean
function Game.GuideMask:CreateMaskClick(p1, p2, p3) end

---@param p1 Engine.GameObject
---@param p2 fun()
function Game.GuideMask:CreateRectangleMask(p1, p2) end

---@param p1 Engine.Vector3
---@param p2 Engine.Vector3
---@param p3 Engine.GameObject
function Game.GuideMask:CreateRectangleMaskRect(p1, p2, p3) end

---@param p1 Engine.RectTransform
---@return Engine.Vector2
---@overload fun(self: Game.GuideMask, p1: Engine.RectTransform, p2: number, p3: number): Engine.Vector2
function Game.GuideMask:GetTargetCenter(p1) end

---@param p1 Engine.RectTransform
---@return number
function Game.GuideMask:GetTargetRad(p1) end

function Game.GuideMask:SetTargetNil() end

---@param p1 fun()
function Game.GuideMask:ShowGuideMask(p1) end

---@class Game.HjNetworkBase
---@field OnClosed boolean
---@field OnConnect boolean
---@field ReceivePkgHandle boolean
---@field status integer # Read-only.
Game.HjNetworkBase = {}

function Game.HjNetworkBase:Close() end

function Game.HjNetworkBase:Connect() end

function Game.HjNetworkBase:Dispose() end

---@return boolean
function Game.HjNetworkBase:IsConnect() end

---@enum Game.HjNetworkBase.SOCKSTAT
Game.HjNetworkBase.SOCKSTAT = {
    CLOSED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
}

---@param p1 string
function Game.HjNetworkBase:SendMessage(p1) end

---@param p1 string
---@param p2 integer
function Game.HjNetworkBase:SetHostPort(p1, p2) end

function Game.HjNetworkBase:UpdateNetwork() end

---@class Game.HjTcpNetwork : Game.HjNetworkBase
---@overload fun(p1: integer, p2: integer): Game.HjTcpNetwork
Game.HjTcpNetwork = {}

---@class Game.InputUtils
Game.InputUtils = {}

---@return integer
function Game.InputUtils.GetDeviceOrientation() end

---@return integer
function Game.InputUtils.GetTouchCount() end

---@param p1 integer
---@return Engine.Vector2
function Game.InputUtils.GetTouchDeltaPosition(p1) end

function Game.InputUtils.GetTouchEscape() end

---@param p1 integer
---@return Engine.Vector2
function Game.InputUtils.GetTouchPosition(p1) end

---@param p1 integer
---@return boolean
function Game.InputUtils.OnHeld(p1) end

---@param p1 integer
---@return boolean
function Game.InputUtils.OnLift(p1) end

---@param p1 integer
---@return boolean
function Game.InputUtils.OnPress(p1) end

---@return boolean
function Game.InputUtils.OnUI() end

---@class Game.LoggerHelper : Engine.MonoBehaviour
---@field Instance Game.LoggerHelper # Read-only.
Game.LoggerHelper = {}

function Game.LoggerHelper:CheckReport() end

function Game.LoggerHelper:Dispose() end

---@param p1 integer
---@param p2 string
function Game.LoggerHelper.LogToMainThread(p1, p2) end

---@param ... any
---@return any
function Game.LoggerHelper:Startup(...) end

---@param ... any
---@return any
function Game.LoggerHelper.Startup(...) end

---@class Game.LuaEnv
---@field alive boolean # Read-only.
---@field heldCallbacks integer # Read-only.
---@field memoryBytes number # Read-only.
Game.LuaEnv = {}

function Game.LuaEnv:FullGc() end

function Game.LuaEnv:Tick() end

---@class Game.LuaManager : Engine.MonoBehaviour
---@field AssetbundleName string # Read-only.
---@field HasGameStart boolean # Read-only.
---@field HasInstance boolean # Read-only.
---@field Instance Game.LuaManager # Read-only.
---@field commonMainScriptName string
---@field gameMainScriptName string
---@field luaAssetbundleAssetName string
---@field luaScriptsFolder string
Game.LuaManager = {}

---@param p1 string
---@return string?
---@return string
function Game.LuaManager.CustomLoader(p1) end

function Game.LuaManager:DestroySelf() end

function Game.LuaManager:Dispose() end

---@return Game.LuaEnv
function Game.LuaManager:GetLuaEnv() end

function Game.LuaManager:OnInit() end

---@param p1 string
function Game.LuaManager:ReloadScript(p1) end

function Game.LuaManager:Restart() end

---@param p1 string
---@return boolean
function Game.LuaManager:SafeDoString(p1) end

---@return boolean
function Game.LuaManager:StartGame() end

---@class Game.LuaUpdater : Engine.MonoBehaviour
---@field hasFixedUpdate boolean # Read-only.
---@field hasLateUpdate boolean # Read-only.
---@field hasUpdate boolean # Read-only.
Game.LuaUpdater = {}

function Game.LuaUpdater:OnDispose() end

---@class Game.Messenger
Game.Messenger = {}

---@param ... any
---@return any
function Game.Messenger.AddListener(...) end

---@param ... any
---@return any
function Game.Messenger.Broadcast(...) end

function Game.Messenger.Cleanup() end

---@param p1 string
---@return boolean
function Game.Messenger.IsPermanent(p1) end

---@param p1 string
---@return integer
function Game.Messenger.ListenerCount(p1) end

---@param p1 string
function Game.Messenger.MarkAsPermanent(p1) end

---@param ... any
---@return any
function Game.Messenger.RemoveListener(...) end

---@class Game.MessengerHelper : Engine.MonoBehaviour
Game.MessengerHelper = {}

---@class Game.MyDebug : Engine.MonoBehaviour
---@field isShow boolean
Game.MyDebug = {}

---@param p1 string
---@param p2 string
function Game.MyDebug.Add(p1, p2) end

---@class Game.NameUtils
Game.NameUtils = {}

---@param p1 integer
---@return string
function Game.NameUtils.RandomName(p1) end

---@param p1 integer
function Game.NameUtils.SetSeed(p1) end

function Game.NameUtils.loadConfig() end

---@class Game.NoticeTip : Engine.MonoBehaviour
---@field HasInstance boolean # Read-only.
---@field Instance Game.NoticeTip # Read-only.
---@field dialog Engine.GameObject # Read-only.
---@field isShowing boolean # Read-only.
Game.NoticeTip = {}

function Game.NoticeTip:DestroySelf() end

---@param p1 string
---@param p2 string
---@param p3 string
---@param p4? fun()
function Game.NoticeTip:ShowOneButtonTip(p1, p2, p3, p4) end

---@class Game.NpcAnimator : Engine.MonoBehaviour
---@field meshRenderer MeshRenderer
---@field movePos Engine.Vector3
---@field moveSpeed number
---@field npcCallBack fun(string)
---@field skeletonAnimation Engine.SkeletonAnimation
---@field state integer
Game.NpcAnimator = {}

---@param p1 number
---@param p2 number
function Game.NpcAnimator:Move(p1, p2) end

---@param p1 string
---@param p2 boolean
function Game.NpcAnimator:PlayAnim(p1, p2) end

---@param p1 number
---@param p2 number
---@param p3 number
---@param p4 number
function Game.NpcAnimator:RandomMove(p1, p2, p3, p4) end

function Game.NpcAnimator:UpdateOrderInLayer() end

---@class Game.NumberButton : Engine.MonoBehaviour
---@field OnClickCallBack integer?
---@field m_number integer # Read-only.
Game.NumberButton = {}

---@class Game.PaintBrush
---@overload fun(p1?: number, p2?: number, p3?: Engine.Color, p4?: boolean): Game.PaintBrush
---@field color Engine.Color
---@field erase boolean
---@field hardness number
---@field size number
Game.PaintBrush = {}

---@class Game.PaintSurface : Engine.Component
---@field height integer
---@field texture Engine.Texture2D # Read-only.
---@field textureProperty string
---@field width integer
Game.PaintSurface = {}

---@param p1 Engine.Vector2
---@param p2 Game.PaintBrush
function Game.PaintSurface:Paint(p1, p2) end

---@param p1 Engine.Vector2
---@param p2 Engine.Vector2
---@param p3 Game.PaintBrush
function Game.PaintSurface:PaintStroke(p1, p2, p3) end

---@class Game.PhoneBatteryModule : Engine.MonoBehaviour
---@field m_step integer
Game.PhoneBatteryModule = {}

---@param p1? fun(string)
function Game.PhoneBatteryModule:InitCallBack(p1) end

---@enum Game.PhoneBatteryModule.ModuleStep
Game.PhoneBatteryModule.ModuleStep = {
    START_STEP = 0,
    WAIT_STEP = 1,
    BACKOFF_STEP = 2,
    PICKUP_STEP = 3,
    PICKBACK_STEP = 4,
    PUTIN_STEP = 5,
    END_STEP = 6,
}

---@param p1 Engine.Vector3
function Game.PhoneBatteryModule:PutBackShell(p1) end

---@param p1 string
function Game.PhoneBatteryModule:ReadyBattery(p1) end

---@param p1 boolean
---@param p2 string
---@param p3 string
function Game.PhoneBatteryModule:ReadyPhoneBattery(p1, p2, p3) end

---@param p1 string
---@param p2 string
function Game.PhoneBatteryModule:ReadyPickUp(p1, p2) end

---@class Game.PhoneChargeCanvas : Engine.MonoBehaviour
---@field chongDianTimeScale number # Read-only.
---@field m_valueColor Engine.Color # Read-only.
Game.PhoneChargeCanvas = {}

function Game.PhoneChargeCanvas:ChargeOK() end

---@param p1 number
function Game.PhoneChargeCanvas:SetChongDianTimeScale(p1) end

---@param p1 number
function Game.PhoneChargeCanvas:SetValue(p1) end

function Game.PhoneChargeCanvas:StartChongdian() end

---@class Game.PhoneChargeModule : Engine.MonoBehaviour
---@field Step integer # Read-only.
---@field chargeSpeed number
---@field m_chargeCanvas Game.PhoneChargeCanvas # Read-only.
---@field m_chargeValue number # Read-only.
---@field m_chargingLine Engine.GameObject # Read-only.
---@field m_step integer # Read-only.
Game.PhoneChargeModule = {}

---@param p1? fun(string)
function Game.PhoneChargeModule:InitCallBack(p1) end

---@enum Game.PhoneChargeModule.ModuleStep
Game.PhoneChargeModule.ModuleStep = {
    START_STEP = 0,
    TAP_STEP = 1,
    END_STEP = 2,
}

---@param p1 string
---@param p2 string
---@param p3 number
function Game.PhoneChargeModule:ReadyPhoneCharge(p1, p2, p3) end

---@class Game.PhoneChipModule : Engine.MonoBehaviour
---@field m_step integer
Game.PhoneChipModule = {}

---@param p1? fun(string)
function Game.PhoneChipModule:InitCallBack(p1) end

---@enum Game.PhoneChipModule.ModuleStep
Game.PhoneChipModule.ModuleStep = {
    START_STEP = 0,
    WAIT_STEP = 1,
    BACKOFF_STEP = 2,
    PICKUP_STEP = 3,
    PICKBACK_STEP = 4,
    PUTIN_STEP = 5,
    END_STEP = 6,
}

---@param p1 Engine.Vector3
function Game.PhoneChipModule:PutBackShell(p1) end

---@param p1 boolean
---@param p2 string[]
---@param p3 string
function Game.PhoneChipModule:ReadyPhoneChips(p1, p2, p3) end

---@param p1 string
---@param p2 string
function Game.PhoneChipModule:ReadyPickUp(p1, p2) end

---@class Game.PhoneCleanModule : Engine.MonoBehaviour
---@field CleanValue number # Read-only.
---@field Step integer # Read-only.
---@field m_step integer # Read-only.
Game.PhoneCleanModule = {}

---@param p1 string
function Game.PhoneCleanModule:CompletePhoneClean(p1) end

---@param p1? fun(string)
function Game.PhoneCleanModule:InitCallBack(p1) end

---@enum Game.PhoneCleanModule.ModuleStep
Game.PhoneCleanModule.ModuleStep = {
    START_STEP = 0,
    SPARY_STEP = 1,
    SPARYOK_STEP = 2,
    CLEANREAYD_STEP = 3,
    CLEAN_STEP = 4,
    CLEANOK_STEP = 5,
    END_STEP = 6,
}

---@param p1 string
---@param p2 string
function Game.PhoneCleanModule:ReadyCleanPainter(p1, p2) end

---@param p1 string
function Game.PhoneCleanModule:ReadySparyPainter(p1) end

---@class Game.PhoneGlassFilm : Engine.MonoBehaviour
---@field bubbleCount integer # Read-only.
---@field m_bubbleAmount integer # Read-only.
---@field m_uiDissolve Engine.UIDissolve # Read-only.
---@field onBubblesUpdate Game.BubblesUpdate # Read-only.
Game.PhoneGlassFilm = {}

---@param p1 boolean
function Game.PhoneGlassFilm:ActiveBubbleCanvas(p1) end

---@param p1 boolean
function Game.PhoneGlassFilm:ActiveScreenCanvas(p1) end

---@param p1 string
function Game.PhoneGlassFilm:CreateBubble(p1) end

---@param p1 boolean
function Game.PhoneGlassFilm:EnableBubblesClean(p1) end

---@param p1 boolean
function Game.PhoneGlassFilm:EnableFingerMove(p1) end

---The i-th bubble (from 1), nil past the last.
---@param p1 integer
---@return Game.ScreenBubble
function Game.PhoneGlassFilm:GetBubble(p1) end

function Game.PhoneGlassFilm:PlayDissolve() end

---@class Game.PhoneScanModule : Engine.MonoBehaviour
---@field Step integer # Read-only.
---@field m_focuslight Engine.GameObject # Read-only.
---@field m_scanline Engine.GameObject # Read-only.
---@field m_scanner Engine.GameObject # Read-only.
---@field m_step integer # Read-only.
Game.PhoneScanModule = {}

---@param p1? fun(string)
function Game.PhoneScanModule:InitCallBack(p1) end

---@enum Game.PhoneScanModule.ModuleStep
Game.PhoneScanModule.ModuleStep = {
    START_STEP = 0,
    SCAN_STEP = 1,
    END_STEP = 2,
}

---Slides the scanner in, scans, then sends "ScanOK".
---@param p1 string
---@param p2 string
---@param p3 string
function Game.PhoneScanModule:ReadyScan(p1, p2, p3) end

---@class Game.QuilloSDKHelper : Engine.MonoBehaviour
---@field Instance Game.QuilloSDKHelper # Read-only.
---@field abConfigJson string
---@field abConfigLoaded boolean
---@field abValue string
---@field bAdult boolean
---@field bInitSuccess boolean
---@field bNotUseSDK boolean
---@field bRealNameSuccess boolean
---@field bRewardAdCached boolean
---@field bRewardAdVerify boolean
---@field bUseAccount boolean
---@field deviceID string
---@field installID string
---@field ssID string
---@field userUniqueID string
Game.QuilloSDKHelper = {}

function Game.QuilloSDKHelper:CheckDeviceRealName() end

---@param p1 string
---@param p2 string
---@param p3 string
---@param p4 integer
---@param p5 integer
function Game.QuilloSDKHelper:GameOtherLevelUpReport(p1, p2, p3, p4, p5) end

---@return string
function Game.QuilloSDKHelper:GetAdRitId() end

---@return string
function Game.QuilloSDKHelper:GetAgeLimitTips() end

---@return boolean
function Game.QuilloSDKHelper:IsRewardAdReady() end

---@param p1 string
---@param p2 string
---@param p3 string
---@param p4? fun(string, string)
function Game.QuilloSDKHelper:LoadRewardAd(p1, p2, p3, p4) end

---@param p1 string
---@param p2 boolean
function Game.QuilloSDKHelper:OnEventLogin(p1, p2) end

---@param p1 string
---@param p2 string
---@param p3 string
---@param p4 integer
---@param p5 boolean
---@param p6 string
function Game.QuilloSDKHelper:OnEventQuest(p1, p2, p3, p4, p5, p6) end

---@param p1 string
---@param p2 boolean
function Game.QuilloSDKHelper:OnEventRegister(p1, p2) end

---@param p1 integer
function Game.QuilloSDKHelper:OnEventUpdateLevel(p1) end

---@param p1 string
---@param p2 string
function Game.QuilloSDKHelper:OnEventV3(p1, p2) end

function Game.QuilloSDKHelper:OpenPersonalPrivacySettingsWindow() end

function Game.QuilloSDKHelper:SDKInit() end

function Game.QuilloSDKHelper:ShowRewardAd() end

---@param p1 string
function Game.QuilloSDKHelper:ShowTip(p1) end

---@class Game.RayCastObject
---@field raycastHit Engine.RaycastHit # Read-only.
Game.RayCastObject = {}

---@param p1 Engine.Ray
---@return Engine.GameObject
function Game.RayCastObject.RaycastByRay(p1) end

---@return Engine.GameObject
function Game.RayCastObject.RaycastMouse() end

---@return boolean
---@return Engine.Vector3
function Game.RayCastObject.RaycastMousePoint() end

---@param p1 string
---@return Engine.GameObject[]?
function Game.RayCastObject.Recast2DAllObjects(p1) end

---@param p1 string
---@return Engine.GameObject
function Game.RayCastObject.Recast2DObject(p1) end

---@class Game.ResourceAsyncOperation
---@field isDone boolean # Read-only.
---@field progress number # Read-only.
Game.ResourceAsyncOperation = {}

function Game.ResourceAsyncOperation:Dispose() end

---@return boolean
function Game.ResourceAsyncOperation:IsDone() end

---@return number
function Game.ResourceAsyncOperation:Progress() end

---@class Game.RoutineHandle
---@field isDone boolean # Read-only.
Game.RoutineHandle = {}

function Game.RoutineHandle:Stop() end

---@class Game.SceneFadeInOut : Engine.MonoBehaviour
---@field Instance Game.SceneFadeInOut # Read-only.
---@field changeSpeed number
---@field changeTime number
---@field count number
---@field m_bClose boolean # Read-only.
---@field m_bOpen boolean # Read-only.
---@field minRaduis number
---@field radius number
---@field raduis number
Game.SceneFadeInOut = {}

function Game.SceneFadeInOut:StartCloseEffect() end

function Game.SceneFadeInOut:StartOpenEffect() end

---@class Game.SceneObjectFingerMove : Engine.MonoBehaviour
Game.SceneObjectFingerMove = {}

---@class Game.ScreenBubble : Engine.MonoBehaviour
---@field bCleanEnable boolean
---@field bConnectOutLine boolean
---@field bubbleSprites Sprite[]
---@field curType integer
---@field onBubbleUpdate Game.BubbleUpdate # Read-only.
---@field outSize number
---@field randomScale number
---@field spriteCount integer # Read-only.
---@field texture2Ds Engine.Texture[]
---@field uiDissolve Engine.UIDissolve # Read-only.
Game.ScreenBubble = {}

---@param p1 boolean
function Game.ScreenBubble:EnableClean(p1) end

---@class Game.ScreenBubbleModule : Engine.MonoBehaviour
---@field Step integer # Read-only.
---@field m_phoneGlassFilm Game.PhoneGlassFilm # Read-only.
---@field m_step integer # Read-only.
Game.ScreenBubbleModule = {}

---@param p1? fun(string)
function Game.ScreenBubbleModule:InitCallBack(p1) end

---@enum Game.ScreenBubbleModule.ModuleStep
Game.ScreenBubbleModule.ModuleStep = {
    START_STEP = 0,
    BUBBLE_STEP = 1,
    END_STEP = 2,
}

function Game.ScreenBubbleModule:ReadyCleanBubbles() end

---@class Game.ScreenCleanModule : Engine.MonoBehaviour
---@field CleanValue number # Read-only.
---@field Step integer # Read-only.
---@field m_step integer # Read-only.
Game.ScreenCleanModule = {}

---@param p1? fun(string)
function Game.ScreenCleanModule:InitCallBack(p1) end

---@enum Game.ScreenCleanModule.ModuleStep
Game.ScreenCleanModule.ModuleStep = {
    START_STEP = 0,
    CLEAN_STEP = 1,
    END_STEP = 2,
}

---@param p1 string
function Game.ScreenCleanModule:ReadyCleanPainter(p1) end

---@param p1 string
function Game.ScreenCleanModule:ScreenCleanEnd(p1) end

---@class Game.ScreenPainter : Engine.MonoBehaviour
---@field brushTexture Engine.Texture2D
---@field camera Engine.Camera
---@field color Engine.Color
---@field erase boolean
---@field hardness number
---@field layerMask integer
---@field maxDistance number
---@field painting boolean # Read-only.
---@field size number
---@field surface Game.PaintSurface
Game.ScreenPainter = {}

---@class Game.ScreenProtectorModule : Engine.MonoBehaviour
---@field Step integer # Read-only.
---@field m_outlineCanvas Engine.GameObject # Read-only.
---@field m_outlineImage Engine.Image # Read-only.
---@field m_phoneGlassFilm Game.PhoneGlassFilm # Read-only.
---@field m_step integer # Read-only.
Game.ScreenProtectorModule = {}

---@param p1? fun(string)
function Game.ScreenProtectorModule:InitCallBack(p1) end

---@enum Game.ScreenProtectorModule.ModuleStep
Game.ScreenProtectorModule.ModuleStep = {
    START_STEP = 0,
    PUTIN_STEP = 1,
    PUTINOK_STEP = 2,
    END_STEP = 3,
}

---@param p1 string
function Game.ScreenProtectorModule:PutDownGlassFilm(p1) end

---@param p1 string
---@param p2 string
---@param p3 number
---@param p4 number
function Game.ScreenProtectorModule:ReadyGlassFilm(p1, p2, p3, p4) end

---@class Game.ScreenShotUtils
Game.ScreenShotUtils = {}

---@param p1 Engine.Camera
---@param p2 Engine.Rect
---@param p3? string
---@return Engine.Texture2D
function Game.ScreenShotUtils.CaptureCamera(p1, p2, p3) end

---@param p1 string
function Game.ScreenShotUtils.CaptureScreen(p1) end

---@param p1 Engine.Rect
---@param p2? string
---@return Engine.Texture2D
function Game.ScreenShotUtils.CaptureScreenshotTexture(p1, p2) end

---@class Game.Setting
---@field REPORT_ERROR_URL string?
---@field SERVER_RESOURCE_ADDR string?
Game.Setting = {}

---@class Game.ShopStageCamera : Engine.MonoBehaviour
---@field EnableMove boolean
---@field maxX number
---@field minX number
Game.ShopStageCamera = {}

---@class Game.SkeletonUIAnimator : Engine.MonoBehaviour
---@field sgp Engine.SkeletonGraphic
Game.SkeletonUIAnimator = {}

---@param p1 string
---@param p2 boolean
function Game.SkeletonUIAnimator:PlayAnim(p1, p2) end

---@class Game.SkinMeshCombine : Engine.MonoBehaviour
---@field atlas Engine.Texture2D # Read-only.
Game.SkinMeshCombine = {}

function Game.SkinMeshCombine:Combine() end

---@param p1 integer
---@param p2 integer
---@return Engine.Rect
function Game.SkinMeshCombine:GetAtlasRect(p1, p2) end

---@class Game.SpriteAnimationData
---@overload fun(): Game.SpriteAnimationData
---@field FrameTime integer # Read-only.
---@field m_frameRate integer
---@field m_isLoop boolean
---@field m_sprites Sprite[]
---@field m_stateName string
Game.SpriteAnimationData = {}

function Game.SpriteAnimationData:InitData() end

---@param p1 integer
function Game.SpriteAnimationData:SetFrameRate(p1) end

---@class Game.SpriteAnimationDataXL
---@overload fun(): Game.SpriteAnimationDataXL
---@field FrameTime integer # Read-only.
---@field m_frameRate integer
---@field m_sprites Sprite[]
---@field m_stateName string
Game.SpriteAnimationDataXL = {}

function Game.SpriteAnimationDataXL:InitData() end

---@class Game.SpriteEffectData
---@overload fun(): Game.SpriteEffectData
---@field FrameTime integer # Read-only.
---@field m_defaultSprite Sprite
---@field m_frameRate integer
---@field m_isLoop boolean
---@field m_sprites Sprite[]
---@field m_stateName string
Game.SpriteEffectData = {}

function Game.SpriteEffectData:InitData() end

---@param p1 integer
function Game.SpriteEffectData:SetFrameRate(p1) end

---@class Game.SpriteElement : Engine.MonoBehaviour
---@field Picked boolean # Read-only.
---@field moveable boolean
---@field onMouseClick fun()
---@field scaleable boolean
Game.SpriteElement = {}

---@class Game.StaticMeshCombine : Engine.MonoBehaviour
---@field receiveShadows boolean
---@field shadowCastingMode integer
Game.StaticMeshCombine = {}

function Game.StaticMeshCombine:Combine() end

---@class Game.StreamBuffer
---@overload fun(p1: integer, p2?: boolean, p3?: boolean): Game.StreamBuffer
---@field binaryReader Game.BinaryReader # Read-only.
---@field binaryWriter Game.BinaryWriter # Read-only.
---@field canRead boolean
---@field canWrite boolean
---@field recycled boolean # Read-only.
---@field size integer # Read-only.
Game.StreamBuffer = {}

function Game.StreamBuffer:ClearBuffer() end

---@param p1 string
---@param p2 integer
---@param p3 integer
---@param p4 integer
function Game.StreamBuffer:CopyFrom(p1, p2, p3, p4) end

function Game.StreamBuffer:Dispose() end

---@return string
function Game.StreamBuffer:GetBuffer() end

---@return integer
function Game.StreamBuffer:Position() end

function Game.StreamBuffer:ResetStream() end

---@param p1 boolean
---@param p2 boolean
function Game.StreamBuffer:SetOperate(p1, p2) end

---@param p1 integer
function Game.StreamBuffer:SetPosition(p1) end

---@param p1? integer
---@param p2? integer
---@return string
function Game.StreamBuffer:ToArray(p1, p2) end

---@class Game.StreamBufferPool
---@field BUFFER_POOL_SIZE integer
---@field bufferCount integer # Read-only.
---@field streamCount integer # Read-only.
Game.StreamBufferPool = {}

---@param p1 string
---@return string
function Game.StreamBufferPool.DeepCopy(p1) end

---@param p1 integer
---@param p2 boolean
---@param p3 boolean
---@return Game.StreamBuffer
function Game.StreamBufferPool.GetStream(p1, p2, p3) end

---@param p1 Game.StreamBuffer
function Game.StreamBufferPool.RecycleStream(p1) end

---@class Game.StringTools
Game.StringTools = {}

---@param p1 integer
---@param p2 integer
---@return integer
function Game.StringTools.BitLShift(p1, p2) end

---@param p1 integer
---@param p2 integer
---@return integer
function Game.StringTools.BitRShift(p1, p2) end

---@param p1 string
---@return string
function Game.StringTools.FormatSpecSyecSymbol(p1) end

---@param p1 number
---@return string
function Game.StringTools.GetValueSepStr(p1) end

---@class Game.TextEffect : Engine.UIBehaviour
---@field TextGraphic Engine.Text # Read-only.
---@field m_Alpha number
---@field m_BottomColor Engine.Color
---@field m_ColorOffset number
---@field m_GradientType integer
---@field m_MiddleColor Engine.Color
---@field m_TopColor Engine.Color
Game.TextEffect = {}

---@return integer
function Game.TextEffect:GetGradientType() end

---@return Engine.Color
function Game.TextEffect:GetTopColor() end

function Game.TextEffect:Refresh() end

---@param p1 number
function Game.TextEffect:SetAlpah(p1) end

---@param p1 Engine.Color
function Game.TextEffect:SetBottomColor(p1) end

---@param p1 number
function Game.TextEffect:SetColorOffset(p1) end

---@param p1 integer
function Game.TextEffect:SetGradientType(p1) end

---@param p1 Engine.Color
function Game.TextEffect:SetMiddleColor(p1) end

---@param p1 Engine.Color
function Game.TextEffect:SetTopColor(p1) end

---@class Game.UIFingerMove : Engine.MonoBehaviour
Game.UIFingerMove = {}

---@class Game.UIRootScript : Engine.MonoBehaviour
---@field ManualHeight number
---@field ManualWidth number
---@field padMaskLayer Engine.GameObject
---@field uiCamera Engine.Camera
Game.UIRootScript = {}

function Game.UIRootScript:Fit() end

---@class Game.UISpriteAnimation : Engine.MonoBehaviour
---@field m_curStateName string
---@field m_defaultStateName string
---@field m_spriteAnimationDatas Game.SpriteAnimationDataXL[]
Game.UISpriteAnimation = {}

---@param p1 string
---@param p2? integer
function Game.UISpriteAnimation:Play(p1, p2) end

function Game.UISpriteAnimation:Stop() end

---@class Game.UISpriteAnimationManager : Engine.MonoBehaviour
---@field m_curStateName string
---@field m_spriteAnimationDatas Game.SpriteAnimationData[]
---@field m_targetImageList Engine.Image[]
Game.UISpriteAnimationManager = {}

---@param p1 string
function Game.UISpriteAnimationManager:Play(p1) end

function Game.UISpriteAnimationManager:Stop() end

---@class Game.UISpriteEffectManager : Engine.MonoBehaviour
---@field m_curStateName string
---@field m_spriteAnimationDatas Game.SpriteEffectData[]
---@field m_targetImageList Engine.Image[]
Game.UISpriteEffectManager = {}

---@param p1 string
function Game.UISpriteEffectManager:Play(p1) end

function Game.UISpriteEffectManager:Stop() end

---@class Game.UIUtils
---@field tempVector2 Engine.Vector2
Game.UIUtils = {}

---@param p1 Engine.GameObject
function Game.UIUtils.ForceRebuildLayout(p1) end

---@param p1 Engine.GameObject
---@param p2 string
function Game.UIUtils.PlayAnimation(p1, p2) end

---@param p1 Engine.GameObject
---@param p2 string
---@param p3 boolean
function Game.UIUtils.PlaySkeletonUIAnimation(p1, p2, p3) end

---@param p1 Engine.Camera
---@param p2 Engine.Vector3
---@param p3 Engine.RectTransform
---@return Engine.Vector2
function Game.UIUtils.Screen2UIPos(p1, p2, p3) end

---@param p1 Engine.GameObject
---@param p2 Engine.Transform
---@return boolean
function Game.UIUtils.SetLookAtConstraint(p1, p2) end

---@param p1 Engine.GameObject
---@param p2 number
function Game.UIUtils.SetWidth(p1, p2) end

---@param p1 Engine.Camera
---@param p2 Engine.Vector3
---@param p3 Engine.RectTransform
---@return Engine.Vector2
function Game.UIUtils.UIPos2UIPos(p1, p2, p3) end

---@param p1 Engine.Camera
---@param p2 Engine.Vector3
---@param p3 Engine.RectTransform
---@return Engine.Vector2
function Game.UIUtils.World2UI(p1, p2, p3) end

---@class Game.VibrationController : Engine.MonoBehaviour
---@field Instance Game.VibrationController # Read-only.
---@field vibrate boolean
Game.VibrationController = {}

function Game.VibrationController:HapticFailure() end

function Game.VibrationController:HapticHeavyImpact() end

function Game.VibrationController:HapticLightImpact() end

function Game.VibrationController:HapticSuccess() end

---@class Game.WebClientUtils
Game.WebClientUtils = {}

---@param p1 string
---@param p2 string
---@param p3 string
---@return string
function Game.WebClientUtils.BaiduTranslate(p1, p2, p3) end

---@class Game.WebRequestHandle
---@field bytes string # Read-only.
---@field error string? # Read-only.
---@field hasError boolean # Read-only.
---@field isDone boolean # Read-only.
---@field progress number # Read-only.
---@field text string # Read-only.
Game.WebRequestHandle = {}

function Game.WebRequestHandle:Dispose() end

---@class Game.XElement
---@field name string # Read-only.
---@field value string # Read-only.
Game.XElement = {}

---@param p1 string
---@return string?
function Game.XElement:Attribute(p1) end

---@return table<string, string>
function Game.XElement:Attributes() end

---@return Game.XElement[]
function Game.XElement:Elements() end

