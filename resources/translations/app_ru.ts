<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AboutPage</name>
    <message>
        <source>Automatic update</source>
        <translation>Автоматическое обновление</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Vistrelle developers</source>
        <translation>© 2026 Разработчики Vistrelle</translation>
    </message>
</context>
<context>
    <name>App</name>
    <message>
        <source>%1: cannot start the program</source>
        <translation>%1: не удаётся запустить программу</translation>
    </message>
    <message>
        <source>%1: the running program did not answer</source>
        <translation>%1: запущенная программа не ответила</translation>
    </message>
    <message>
        <source>the command failed</source>
        <translation>команда не выполнена</translation>
    </message>
    <message>
        <source>the program is not ready</source>
        <translation>программа ещё не готова</translation>
    </message>
</context>
<context>
    <name>AppCore</name>
    <message>
        <source>%1 - Capture failed</source>
        <translation>%1 — снимок не сделан</translation>
    </message>
    <message>
        <source>The screen could not be captured.</source>
        <translation>Не удалось сделать снимок экрана.</translation>
    </message>
    <message>
        <source>Open image</source>
        <translation>Открыть изображение</translation>
    </message>
    <message>
        <source>Images (*.jpg *.jpeg *.png *.gif *.JPG *.PNG)</source>
        <translation>Изображения (*.jpg *.jpeg *.png *.gif *.JPG *.PNG)</translation>
    </message>
    <message>
        <source>%1 - File not uploaded</source>
        <translation>%1 — файл не загружен</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>Не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MB.</source>
        <translation>Файл %1 больше %2 МБ.</translation>
    </message>
    <message>
        <source>%1 is not an image that can be read.</source>
        <translation>Файл %1 не удаётся прочитать как изображение.</translation>
    </message>
    <message>
        <source>The image could not be saved as %1: %2</source>
        <translation>Не удалось сохранить изображение как %1: %2</translation>
    </message>
    <message>
        <source>%1 - Image not saved</source>
        <translation>%1 — изображение не сохранено</translation>
    </message>
    <message>
        <source>%1 - Copy not saved</source>
        <translation>%1 — копия не сохранена</translation>
    </message>
    <message>
        <source>The copy %1 could not be written: %2</source>
        <translation>Не удалось записать копию %1: %2</translation>
    </message>
    <message>
        <source>Upload error: %1</source>
        <translation>Ошибка загрузки: %1</translation>
    </message>
    <message>
        <source>The image is kept in %1</source>
        <translation>Изображение сохранено в %1</translation>
    </message>
    <message>
        <source>The image could not be kept: %1</source>
        <translation>Не удалось сохранить изображение: %1</translation>
    </message>
    <message>
        <source>%1 - Upload failed</source>
        <translation>%1 — загрузка не удалась</translation>
    </message>
    <message>
        <source>%1 - Hotkeys not available</source>
        <translation>%1 — горячие клавиши недоступны</translation>
    </message>
    <message>
        <source>These hotkeys could not be registered, another program may be using them: %1. Choose other keys in the settings.</source>
        <translation>Не удалось назначить горячие клавиши, возможно, их занимает другая программа: %1. Выберите другие клавиши в настройках.</translation>
    </message>
    <message>
        <source>These hotkeys could not be registered: %1. %2</source>
        <translation>Не удалось назначить горячие клавиши: %1. %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Captures the screen and shares it. Without a command the program starts in the notification area, or hands over to the copy already running there.</source>
        <translation>Делает снимки экрана и публикует их. Без команды программа запускается в области уведомлений или передаёт управление уже запущенной копии.</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>Показать эту справку.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Показать версию.</translation>
    </message>
    <message>
        <source>Wait SECONDS before capturing.</source>
        <translation>Подождать SECONDS секунд перед снимком.</translation>
    </message>
    <message>
        <source>Leave the mouse pointer out of the capture.</source>
        <translation>Не включать указатель мыши в снимок.</translation>
    </message>
    <message>
        <source>Upload to the current provider and print the link (the default); the link is also put on the clipboard.</source>
        <translation>Загрузить на текущий сервис и вывести ссылку (по умолчанию); ссылка также попадает в буфер обмена.</translation>
    </message>
    <message>
        <source>Write the capture to PATH as PNG; no upload.</source>
        <translation>Записать снимок в PATH в формате PNG, без загрузки.</translation>
    </message>
    <message>
        <source>Put the image itself on the clipboard; no upload.</source>
        <translation>Поместить само изображение в буфер обмена, без загрузки.</translation>
    </message>
    <message>
        <source>Tell the running copy to quit.</source>
        <translation>Завершить запущенную копию.</translation>
    </message>
    <message>
        <source>Start another full copy even if one runs.</source>
        <translation>Запустить ещё одну полную копию, даже если одна уже работает.</translation>
    </message>
    <message>
        <source>capture full|window|region: capture the whole screen, the active window or a region you select.
open FILE...: upload image files.</source>
        <translation>capture full|window|region: снимок всего экрана, активного окна или выбранной области.
open FILE...: загрузить файлы изображений.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Подробнее: «%1 --help».</translation>
    </message>
    <message>
        <source>these options belong to the capture command</source>
        <translation>эти параметры относятся к команде capture</translation>
    </message>
    <message>
        <source>-exec takes no command</source>
        <translation>-exec не принимает команду</translation>
    </message>
    <message>
        <source>capture needs one mode: full, window or region</source>
        <translation>для capture нужен один режим: full, window или region</translation>
    </message>
    <message>
        <source>choose one of --upload, --save and --clipboard</source>
        <translation>выберите одно из --upload, --save и --clipboard</translation>
    </message>
    <message>
        <source>--delay needs a number of seconds from 0 to %1</source>
        <translation>для --delay нужно число секунд от 0 до %1</translation>
    </message>
    <message>
        <source>--save needs a path</source>
        <translation>для --save нужен путь</translation>
    </message>
    <message>
        <source>open needs at least one file</source>
        <translation>для open нужен хотя бы один файл</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>неизвестная команда «%1»</translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>unknown command</source>
        <translation>неизвестная команда</translation>
    </message>
    <message>
        <source>another capture is under way</source>
        <translation>уже делается другой снимок</translation>
    </message>
    <message>
        <source>the screen could not be captured</source>
        <translation>не удалось сделать снимок экрана</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>another program is using the clipboard</source>
        <translation>буфер обмена занят другой программой</translation>
    </message>
    <message>
        <source>the capture was cancelled</source>
        <translation>снимок отменён</translation>
    </message>
    <message>
        <source>HTTP status %1</source>
        <translation>код HTTP %1</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>нет ответа</translation>
    </message>
    <message>
        <source>upload failed: %1</source>
        <translation>загрузка не удалась: %1</translation>
    </message>
    <message>
        <source>upload to %1 failed: %2</source>
        <translation>загрузка на %1 не удалась: %2</translation>
    </message>
    <message>
        <source>%1 - Capture failed</source>
        <translation>%1 — снимок не сделан</translation>
    </message>
</context>
<context>
    <name>DialogFrame</name>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>EditorProperties</name>
    <message>
        <source>Editor properties</source>
        <translation>Настройки редактора</translation>
    </message>
    <message>
        <source>Publish image when closing the editor</source>
        <translation>Публиковать изображение при закрытии редактора</translation>
    </message>
</context>
<context>
    <name>EditorWindow</name>
    <message>
        <source>Hand (H)</source>
        <translation>Рука (H)</translation>
    </message>
    <message>
        <source>Rectangle (U)</source>
        <translation>Прямоугольник (U)</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Эллипс</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Стрелка</translation>
    </message>
    <message>
        <source>Pen (P)</source>
        <translation>Карандаш (P)</translation>
    </message>
    <message>
        <source>Text (T)</source>
        <translation>Текст (T)</translation>
    </message>
    <message>
        <source>Brush</source>
        <translation>Кисть</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>Маркер</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Размытие</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Обрезка</translation>
    </message>
    <message>
        <source>Move (H)</source>
        <translation>Перемещение (H)</translation>
    </message>
    <message>
        <source>Undo (Ctrl+Z)</source>
        <translation>Отменить (Ctrl+Z)</translation>
    </message>
    <message>
        <source>Redo (Ctrl+Y)</source>
        <translation>Повторить (Ctrl+Y)</translation>
    </message>
    <message>
        <source>Copy (Ctrl+C)</source>
        <translation>Копировать (Ctrl+C)</translation>
    </message>
    <message>
        <source>Save as... (Ctrl+S)</source>
        <translation>Сохранить как... (Ctrl+S)</translation>
    </message>
    <message>
        <source>Publish (Ctrl+Enter)</source>
        <translation>Опубликовать (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Опубликовать</translation>
    </message>
    <message>
        <source>Publish to %1</source>
        <translation>Опубликовать на %1</translation>
    </message>
    <message>
        <source>The image could not be copied: another program is using the clipboard. Please try again.</source>
        <translation>Не удалось скопировать изображение: буфер обмена занят другой программой. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>PNG (*.png)</source>
        <translation>PNG (*.png)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>%1 - Not saved</source>
        <translation>%1 - Не сохранено</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
</context>
<context>
    <name>GlobalShortcuts</name>
    <message>
        <source>Capture fullscreen</source>
        <translation>Снимок всего экрана</translation>
    </message>
    <message>
        <source>Capture rectangle</source>
        <translation>Снимок области</translation>
    </message>
    <message>
        <source>Capture active window</source>
        <translation>Снимок активного окна</translation>
    </message>
    <message>
        <source>This desktop lets no program register global hotkeys. To capture with a key, bind it in the desktop&apos;s keyboard settings to one of the commands &quot;vistrelle capture region&quot;, &quot;vistrelle capture full&quot; or &quot;vistrelle capture window&quot;.</source>
        <translation>Этот рабочий стол не позволяет программам назначать глобальные горячие клавиши. Чтобы делать снимки клавишей, назначьте её в настройках клавиатуры рабочего стола одной из команд &quot;vistrelle capture region&quot;, &quot;vistrelle capture full&quot; или &quot;vistrelle capture window&quot;.</translation>
    </message>
</context>
<context>
    <name>HotkeyEditor</name>
    <message>
        <source>Edit Hotkey</source>
        <translation>Сочетание клавиш</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
    <message>
        <source>Win</source>
        <translation>Win</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
</context>
<context>
    <name>HotkeysPage</name>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Global shortcuts</source>
        <translation>Глобальные сочетания клавиш</translation>
    </message>
    <message>
        <source>Capture rectangle</source>
        <translation>Снимок области</translation>
    </message>
    <message>
        <source>Capture fullscreen</source>
        <translation>Снимок всего экрана</translation>
    </message>
    <message>
        <source>Capture active window</source>
        <translation>Снимок активного окна</translation>
    </message>
    <message>
        <source>These keys could not be registered: another program may be using them. Choose other keys.</source>
        <translation>Не удалось назначить эти клавиши: возможно, их занимает другая программа. Выберите другие.</translation>
    </message>
    <message>
        <source>The desktop refused these keys: %1</source>
        <translation>Рабочий стол отклонил эти клавиши: %1</translation>
    </message>
</context>
<context>
    <name>ImgurProviderPlugin</name>
    <message>
        <source>Imgur did not answer. Check the connection and try again.</source>
        <translation>Imgur не отвечает. Проверьте подключение и попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Imgur did not accept the sign-in of %1. Sign in again under Settings, Servers.</source>
        <translation>Imgur отклонил вход учётной записи %1. Войдите заново: «Настройки», «Серверы».</translation>
    </message>
    <message>
        <source>Imgur did not accept the sign-in of %1 (%2). Sign in again under Settings, Servers.</source>
        <translation>Imgur отклонил вход учётной записи %1 (%2). Войдите заново: «Настройки», «Серверы».</translation>
    </message>
    <message>
        <source>Imgur account</source>
        <translation>Учётная запись Imgur</translation>
    </message>
</context>
<context>
    <name>ImgurSettings</name>
    <message>
        <source>User account</source>
        <translation>Учётная запись</translation>
    </message>
    <message>
        <source>Open authorize page...</source>
        <translation>Открыть страницу авторизации...</translation>
    </message>
    <message>
        <source>Enter verification PIN from authorize page</source>
        <translation>Введите PIN-код со страницы авторизации</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Complete authorization</source>
        <translation>Завершить авторизацию</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Пользователь:</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Выйти</translation>
    </message>
</context>
<context>
    <name>ImgurUploader</name>
    <message>
        <source>Imgur did not accept the account&apos;s sign-in (%1). Sign in again under Settings, Servers.</source>
        <translation>Imgur отклонил вход учётной записи (%1). Войдите заново: «Настройки», «Серверы».</translation>
    </message>
    <message>
        <source>The reply of the host could not be read</source>
        <translation>Не удалось прочитать ответ сервера</translation>
    </message>
</context>
<context>
    <name>ItemColorSelector</name>
    <message>
        <source>Dropper</source>
        <translation>Пипетка</translation>
    </message>
</context>
<context>
    <name>ItemTextButton</name>
    <message>
        <source>Text (T)</source>
        <translation>Текст (T)</translation>
    </message>
    <message>
        <source>Vistrelle text</source>
        <translation>Текст Vistrelle</translation>
    </message>
    <message>
        <source>Plain text</source>
        <translation>Простой текст</translation>
    </message>
    <message>
        <source>Meme font</source>
        <translation>Шрифт мемов</translation>
    </message>
</context>
<context>
    <name>NoneProviderPlugin</name>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
</context>
<context>
    <name>PlarionUploader</name>
    <message>
        <source>The reply of the host could not be read</source>
        <translation>Не удалось прочитать ответ сервера</translation>
    </message>
</context>
<context>
    <name>PortalAutostart</name>
    <message>
        <source>%1 starts with the session to take screenshots from the notification area.</source>
        <translation>%1 запускается вместе с сеансом, чтобы делать снимки экрана из области уведомлений.</translation>
    </message>
    <message>
        <source>The desktop offers no background service (portal): %1</source>
        <translation>Рабочий стол не предоставляет службу фоновой работы (портал): %1</translation>
    </message>
    <message>
        <source>The desktop could not change whether %1 starts with the system.</source>
        <translation>Рабочему столу не удалось изменить автозапуск %1 вместе с системой.</translation>
    </message>
    <message>
        <source>The desktop did not allow %1 to start with the system.</source>
        <translation>Рабочий стол не разрешил запускать %1 вместе с системой.</translation>
    </message>
</context>
<context>
    <name>PortalCapture</name>
    <message>
        <source>The desktop did not allow the screenshot.</source>
        <translation>Рабочий стол не разрешил сделать снимок экрана.</translation>
    </message>
    <message>
        <source>The desktop offers no screenshot service (portal): %1</source>
        <translation>Рабочий стол не предоставляет службу снимков экрана (портал): %1</translation>
    </message>
    <message>
        <source>The desktop&apos;s screenshot failed.</source>
        <translation>Рабочему столу не удалось сделать снимок экрана.</translation>
    </message>
    <message>
        <source>The desktop&apos;s screenshot could not be read.</source>
        <translation>Не удалось прочитать снимок экрана, сделанный рабочим столом.</translation>
    </message>
</context>
<context>
    <name>PortalHotkeys</name>
    <message>
        <source>The desktop offers no global shortcuts service (portal): %1</source>
        <translation>Рабочий стол не предоставляет службу глобальных сочетаний клавиш (портал): %1</translation>
    </message>
    <message>
        <source>The desktop&apos;s global shortcuts service failed.</source>
        <translation>Служба глобальных сочетаний клавиш рабочего стола дала сбой.</translation>
    </message>
    <message>
        <source>The desktop did not allow them.</source>
        <translation>Рабочий стол не разрешил их.</translation>
    </message>
    <message>
        <source>The desktop did not bind them.</source>
        <translation>Рабочий стол не назначил их.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>less than a minute ago</source>
        <translation>меньше минуты назад</translation>
    </message>
    <message>
        <source>about a minute ago</source>
        <translation>около минуты назад</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes ago</source>
        <translation>
            <numerusform>%n минуту назад</numerusform>
            <numerusform>%n минуты назад</numerusform>
            <numerusform>%n минут назад</numerusform>
        </translation>
    </message>
    <message>
        <source>about an hour ago</source>
        <translation>около часа назад</translation>
    </message>
    <message numerus="yes">
        <source>about %n hours ago</source>
        <translation>
            <numerusform>около %n часа назад</numerusform>
            <numerusform>около %n часов назад</numerusform>
            <numerusform>около %n часов назад</numerusform>
        </translation>
    </message>
    <message>
        <source>a day ago</source>
        <translation>день назад</translation>
    </message>
    <message numerus="yes">
        <source>%n days ago</source>
        <translation>
            <numerusform>%n день назад</numerusform>
            <numerusform>%n дня назад</numerusform>
            <numerusform>%n дней назад</numerusform>
        </translation>
    </message>
    <message>
        <source>about a month ago</source>
        <translation>около месяца назад</translation>
    </message>
    <message numerus="yes">
        <source>%n months ago</source>
        <translation>
            <numerusform>%n месяц назад</numerusform>
            <numerusform>%n месяца назад</numerusform>
            <numerusform>%n месяцев назад</numerusform>
        </translation>
    </message>
    <message>
        <source>about a year ago</source>
        <translation>около года назад</translation>
    </message>
    <message numerus="yes">
        <source>%n years ago</source>
        <translation>
            <numerusform>%n год назад</numerusform>
            <numerusform>%n года назад</numerusform>
            <numerusform>%n лет назад</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecentItemDelegate</name>
    <message>
        <source>Copy link</source>
        <translation>Копировать ссылку</translation>
    </message>
    <message>
        <source>Upload error: %1</source>
        <translation>Ошибка загрузки: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation>
            <numerusform>%n байт</numerusform>
            <numerusform>%n байта</numerusform>
            <numerusform>%n байт</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 kB</source>
        <translation>%1 КБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>Open link</source>
        <translation>Открыть ссылку</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Show file</source>
        <translation>Показать файл</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete image</source>
        <translation>Удаление изображения</translation>
    </message>
    <message>
        <source>Delete the image from %1? Its link stops working for everyone, and this cannot be undone.</source>
        <translation>Удалить изображение с %1? Ссылка на него перестанет работать для всех, отменить это нельзя.</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Больше не спрашивать</translation>
    </message>
</context>
<context>
    <name>RegionGrab</name>
    <message>
        <source>Drag over a region to capture it: it is taken when you let go of the mouse. Hold Shift while letting go to adjust it first, then press Enter or double click. Press Esc to cancel.</source>
        <translation>Выделите область мышью: снимок будет сделан, когда вы отпустите кнопку. Чтобы сначала поправить область, отпустите кнопку с нажатой клавишей Shift, затем нажмите Enter или дважды щёлкните. Esc — отмена.</translation>
    </message>
</context>
<context>
    <name>SaveTask</name>
    <message>
        <source>The file could not be written</source>
        <translation>Не удалось записать файл</translation>
    </message>
</context>
<context>
    <name>ServersPage</name>
    <message>
        <source>Primary server</source>
        <translation>Основной сервер</translation>
    </message>
    <message>
        <source>Failback server</source>
        <translation>Запасной сервер</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Основные</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Клавиши</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Серверы</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Run at Windows start up</source>
        <translation>Запускать вместе с Windows</translation>
    </message>
    <message>
        <source>Run at system start up</source>
        <translation>Запускать вместе с системой</translation>
    </message>
    <message>
        <source>Starting with the system could not be changed: the entry could not be written or removed.</source>
        <translation>Не удалось изменить запуск вместе с системой: запись автозапуска не удаётся создать или удалить.</translation>
    </message>
    <message>
        <source>Skip editor window (instant upload)</source>
        <translation>Без редактора (сразу загружать)</translation>
    </message>
    <message>
        <source>Capture mouse cursor</source>
        <translation>Захватывать курсор мыши</translation>
    </message>
    <message>
        <source>Save screenshot copy in selected folder</source>
        <translation>Сохранять копию снимка в папку</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Ask before deleting an image at its host</source>
        <translation>Спрашивать перед удалением изображения с хостинга</translation>
    </message>
</context>
<context>
    <name>ShareHistoryDB</name>
    <message>
        <source>The upload history is in use by another program. New uploads are recorded as soon as it is free.</source>
        <translation>История загрузок занята другой программой. Новые загрузки будут записаны, как только она освободится.</translation>
    </message>
    <message>
        <source>The upload history %1 cannot be written. New uploads are kept and recorded once it can be.</source>
        <translation>Историю загрузок %1 не удаётся записать. Новые загрузки сохраняются и будут записаны, когда это станет возможно.</translation>
    </message>
    <message>
        <source>The upload history could not be read and was set aside as %1. A new history has been started.</source>
        <translation>Историю загрузок не удалось прочитать, она отложена как %1. Начата новая история.</translation>
    </message>
    <message>
        <source>The upload history was read-only and was set aside as %1. A writable copy is used from now on.</source>
        <translation>История загрузок была только для чтения и отложена как %1. Теперь используется копия, доступная для записи.</translation>
    </message>
</context>
<context>
    <name>StatisticsPlugin</name>
    <message>
        <source>Send anonymous usage data</source>
        <translation>Отправлять анонимную статистику использования</translation>
    </message>
</context>
<context>
    <name>TitleWidget</name>
    <message>
        <source>Enter title</source>
        <translation>Заголовок</translation>
    </message>
</context>
<context>
    <name>Translation</name>
    <message>
        <source>English</source>
        <translation>Русский</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Link %1 copied to the clipboard</source>
        <translation>Ссылка %1 скопирована в буфер обмена</translation>
    </message>
    <message>
        <source>%1 - Task completed</source>
        <translation>%1 — задача выполнена</translation>
    </message>
    <message>
        <source>Update to version %1 is ready to install</source>
        <translation>Обновление до версии %1 готово к установке</translation>
    </message>
    <message>
        <source>%1 - Update Available</source>
        <translation>%1 — доступно обновление</translation>
    </message>
</context>
<context>
    <name>TrayWindow</name>
    <message>
        <source>Recent uploads</source>
        <translation>Последние загрузки</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Снимок
области</translation>
    </message>
    <message>
        <source>Capture Rectangle</source>
        <translation>Снимок области</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Весь
экран</translation>
    </message>
    <message>
        <source>Capture Fullscreen</source>
        <translation>Снимок всего экрана</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть
файл</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Открыть изображение</translation>
    </message>
    <message>
        <source>Nothing uploaded yet.</source>
        <translation>Загрузок пока нет.</translation>
    </message>
    <message>
        <source>%1: capture a region</source>
        <translation>%1: снимок области</translation>
    </message>
    <message>
        <source>%1: capture the full screen</source>
        <translation>%1: снимок всего экрана</translation>
    </message>
    <message>
        <source>%1: capture the active window</source>
        <translation>%1: снимок активного окна</translation>
    </message>
    <message>
        <source>Or click the tray icon, or use the buttons below.</source>
        <translation>Или щёлкните значок в трее, или нажмите кнопку внизу.</translation>
    </message>
    <message>
        <source>(not available)</source>
        <translation>(недоступно)</translation>
    </message>
</context>
<context>
    <name>Uploader</name>
    <message>
        <source>The host&apos;s reply is larger than %1 MiB</source>
        <translation>Ответ сервера больше %1 МиБ</translation>
    </message>
    <message>
        <source>The host sent a link that is not a web address: %1</source>
        <translation>Сервер прислал ссылку, которая не является веб-адресом: %1</translation>
    </message>
    <message numerus="yes">
        <source>The host sent nothing for %n seconds</source>
        <translation>
            <numerusform>Сервер ничего не присылал %n секунду</numerusform>
            <numerusform>Сервер ничего не присылал %n секунды</numerusform>
            <numerusform>Сервер ничего не присылал %n секунд</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WebColorWidget</name>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
</context>
</TS>
